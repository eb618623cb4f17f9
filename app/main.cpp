/*
 * Hands the command line and the standard streams to RunProgram, whose result becomes the exit
 * code.
 */
#include <iostream>

#include "app/Program.h"

int main(int argc, char** argv) {
    return qv::RunProgram(argc, argv, std::cout, std::cerr);
}
