/*
 * Passes the command line to run_program, with run_rompack as the work.
 */
#include "driver/program.h"
#include "driver/run.h"

int main(int argc, char** argv) {
    return rompack::run_program("rompack", argc, argv, rompack::run_rompack);
}
