// Reads a dialog template out of a program's resources, as the dialog manager will get it: what a window
// looks like at the moment of its creation, before the program has shown or hidden anything in it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {
namespace removal {

struct TemplateControl {
    std::string className; // predefined classes by name ("Button", "Static", ...)
    int id = 0;
    std::string text; // a resource number as "#129"
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string caption;
    int pointSize = 0;
    std::string fontFace;
    std::vector<TemplateControl> controls;
};

// Extended templates (DIALOGEX) only; false with `error` set when the program has no such template.
bool ReadDialogTemplate(const std::string& programPath, int templateId, DialogTemplate* dialog,
                        std::string* error);

} // namespace removal
} // namespace e2e
