// zym: builds, dumps, checks, compares and summarises ZYM model files.
#include <iostream>
#include <unistd.h>

#include "zym/Cli.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    return zym::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, ::isatty(2) == 1);
}
