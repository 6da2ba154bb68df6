// The six print-head widths, their dot widths, and the port name that expansion writes for #PORT#.
#pragma once

#include "core/prep/PortName.h"

constexpr int kHeadSizeCount = 6;

// Width in millimetres and printable width in dots (8 dots per millimetre), as text, by head-size index.
extern const char g_szHeadSizeMm[kHeadSizeCount][5];
extern const char g_szHeadDots[kHeadSizeCount][5];

// The port chosen by the last install of this run; the default port (core/prep/PortName.h) until then. Only
// the install sequence writes it, and only a port PortNameRefusal accepts.
constexpr int kPortNameBufferSize = static_cast<int>(kMaxPortNameChars) + 1;
extern char g_szPortName[kPortNameBufferSize];

// The part of the main dialog that expansion and staging read: the selected head-size index, 0..5.
struct HeadSizeSelection {
    int m_nHeadSize = 0;
};
