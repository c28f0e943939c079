// PC keys as the key tests write them, one form for every backend's tests.
#pragma once
#include <cstdio>
#include <string>

#include "platform/key_codes.h"

namespace testing_support {

// "61" for a character byte, "x48" for an extended code; "-" when no key was made.
inline std::string key_text(bool made, const platform::keys::Key& key) {
    if (!made) return "-";
    char text[8];
    std::snprintf(text, sizeof text, key.extended ? "x%02X" : "%02X", key.code);
    return text;
}

} // namespace testing_support
