/*
 * Hands the command line to run_program, whose status becomes the exit status.
 */
#include "driver/program.h"
#include "driver/romdir_run.h"

int main(int argc, char** argv) {
    return rompack::run_program("romdir", argc, argv, rompack::run_romdir);
}
