/*
 * Each step needs the one before: arguments stored, then checked, then used.
 */
#include "control/arguments.h"
#include "control/run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    platform::process::start(argc, argv);
    control::check_arguments();
    control::view_file();
}
