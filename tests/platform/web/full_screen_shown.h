// The page's display tests start on a fresh console with the viewer's full screen shown.
#pragma once
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/web/display.h"
#include "platform/web/normal_screen.h"

struct FullScreenShown : ::testing::Test {
    void SetUp() override {
        platform::console::reset(true);
        platform::web::normal_screen::reset();
        platform::web::display::reset();
        platform::web::display::show_full_screen(true);
    }
    void TearDown() override { platform::console::reset(); }
};
