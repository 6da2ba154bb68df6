// Which port texts may be written into the install batch.
#include "core/prep/PortName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The empty text passes, as do bytes above 0x7F. Those bytes are negative where char is signed, so
// a comparison with 32 that does not convert to unsigned first would refuse them as control
// characters.
TEST(PortName, RealPortNamesPass) {
    for (const char* port : {"USB001", "LPT1:", "COM3:", "IP_10.0.0.5", "\\\\SERVER\\PRINTER",
                             "FILE:", "NE01:", "Microsoft Print", "WSD-1f2e3d4c-0001", "TS001",
                             "PORTPROMPT:", "", "\xC4\xD6\xDC"})
        EXPECT_TRUE(IsSafePortName(port)) << port;
}

// Each text carries at least one character that must cause the refusal by itself, mostly in the
// middle of an otherwise plain name.
TEST(PortName, EverythingButWhatPortNamesAreMadeOfIsRefused) {
    // Parentheses end a parenthesised block of the template and open another; ! expands with delayed
    // expansion.
    for (const char* port : {"USB001 & del /q C:\\*",
                             "LPT1:|more",
                             "COM1:<in",
                             "COM1:>out",
                             "a^b",
                             "%PATH%",
                             "\"quoted\"",
                             "USB001\r\ncalc",
                             "tab\there",
                             "bell\a",
                             "\x1B",
                             "del\x7F",
                             "%",
                             "a)else (md C:\\inj2",
                             "(x)",
                             "!PATH!",
                             "a;b",
                             "a,b",
                             "a=b",
                             "a*b",
                             "a?b",
                             "a'b",
                             "a`b",
                             "a@b",
                             "a#b",
                             "a$b",
                             "a~b",
                             "a+b",
                             "a[b]",
                             "a{b}"})
        EXPECT_FALSE(IsSafePortName(port)) << port;
    // No text at all is refused, although the empty text is accepted.
    EXPECT_FALSE(IsSafePortName(nullptr));
}

// Covers the whole range from 1 to 31, of which the list above holds only a few. Zero is left out
// because it would end the C string early and never be seen.
TEST(PortName, EveryControlByteIsRefusedWhereverItStands) {
    for (int byte = 1; byte < 32; ++byte) {
        // The byte stands between ordinary characters, so a check of only the first or last one
        // would not find it.
        const std::string port = std::string("USB") + static_cast<char>(byte) + "001";
        EXPECT_FALSE(IsSafePortName(port.c_str())) << byte;
    }
}

} // namespace
