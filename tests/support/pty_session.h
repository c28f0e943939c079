// The end-to-end tests' support: a program run in a pseudo-terminal (session.h), its
// screen read through libvterm (emulator.h) and compared with golden screens
// (golden_screen.h), child processes and /proc (child_process.h), and the shared
// fixtures (fixtures.h).
#pragma once
#include "child_process.h"
#include "emulator.h"
#include "fixtures.h"
#include "golden_screen.h"
#include "session.h"
