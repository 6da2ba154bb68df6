/*
 * Builds the help text for the command line from a fixed opening, one line per entry of the
 * exit-code table, and a fixed closing. The exit-code list follows the table by itself, but
 * switches, widths and examples are written by hand and must be kept in step with what
 * ParseCommandLine accepts. The default port is joined in at compile time, so its macro must stay
 * a string literal.
 */
#include "core/unattended/UnattendedExitCodes.h"
#include "core/unattended/UnattendedRequest.h"

namespace {

// Shown in a message box: short lines, no tabs (a box's proportional font does not line them up).
const char kUsageStart[] =
    "BrovalinPrintInstaller.exe [action] [options]\n"
    "\n"
    "Actions:\n"
    "  /install WIDTH   install the driver for WIDTH mm (48, 54, 56, 72, 80, 104)\n"
    "  /uninstall WIDTH   remove that driver; /uninstall all removes all six\n"
    "  /status WIDTH   exit code 0 when that driver is installed, 1 when not;\n"
    "    /status all asks about every width\n"
    "\n"
    "Options:\n"
    "  /port NAME   the printer port for /install (default " BROVALIN_DEFAULT_PORT_NAME ")\n"
    "  /passive   show only the progress window (the default)\n"
    "  /quiet   show no window and no message\n"
    "  /log FILE   add a line to FILE for each step\n"
    "  /package FOLDER   the driver package folder (Brovalin); default: the one\n"
    "    beside the program; with /status: exit code 2 when the installed\n"
    "    driver is older than that package's, 3 when newer\n"
    "  /version V   with /status: exit code 2 when the installed driver is\n"
    "    older than V, 3 when newer (a dotted number, like 1.0.0.2)\n"
    "  /allowdowngrade   with /install: install also over a newer driver,\n"
    "    or over one whose version cannot be read\n"
    "  /? or /help   this text, alone or with options only\n"
    "\n"
    "Examples:\n"
    "  BrovalinPrintInstaller.exe /install 72 /port USB002 /quiet /log \"C:\\Windows\\Logs\\b.log\"\n"
    "  BrovalinPrintInstaller.exe /uninstall all /quiet /log \"C:\\Windows\\Logs\\b.log\"\n"
    "  BrovalinPrintInstaller.exe /status 72 /package \"\\\\server\\deploy\\Brovalin\\1.0.0.2\\Brovalin\"\n"
    "\n"
    "Exit codes:\n";
// The leading newline leaves a blank line after the last exit code, whose own line already ends
// with one.
const char kUsageEnd[] = "\nWithout any switch the installer window opens.";

} // namespace

std::string UnattendedUsage() {
    std::string usage = kUsageStart;
    // Table order is display order; a code 1603 gives two blanks, "1603", two blanks and its
    // meaning, unpadded whatever the code's length.
    for (size_t i = 0; i < kExitCodeCount; ++i)
        usage += "  " + std::to_string(kExitCodes[i].code) + "  " + kExitCodes[i].meaning + "\n";
    return usage + kUsageEnd;
}
