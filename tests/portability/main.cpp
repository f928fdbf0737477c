// The portability tests' entry. Started with "--print-program-dir", the program prints the folder
// it finds itself in (resolved, then as started) and ends; the tests start copies of themselves in
// other folders that way.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--print-program-dir") == 0) {
        std::cout << showdoc::path_to_utf8(showdoc::executable_dir(true)) << '\n'
                  << showdoc::path_to_utf8(showdoc::executable_dir(false)) << '\n';
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
