// What a front end asks of one action, built whole before the action starts: the core reads no control.
#pragma once

#include <optional>

struct ActionRequest {
    // The head-size index the user chose (0..5); none: Install and Uninstall ask for one. Uninstall All takes
    // every width and reads none.
    std::optional<int> headSize;
};
