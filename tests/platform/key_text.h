// A PC key as the key tests write it: "61" for a character byte, "x48" for an extended
// code, "-" for no key.
#pragma once
#include <cstdio>
#include <string>

#include "platform/key_codes.h"

inline std::string key_text(bool found, const platform::keys::Key& key) {
    if (!found) return "-";
    char text[8];
    std::snprintf(text, sizeof text, key.extended ? "x%02X" : "%02X", key.code);
    return text;
}
