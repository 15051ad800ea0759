// Swaps two names in a folder again and again until killed, as a hostile user racing the cleaner would:
//   folder_swapper FOLDER NAME1 NAME2
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: folder_swapper FOLDER NAME1 NAME2\n");
        return 2;
    }
    const int folder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        std::perror(argv[1]);
        return 1;
    }
    // Tells the test that the swapping runs.
    std::puts("swapping");
    std::fflush(stdout);
    for (;;) {
        if (::renameat2(folder, argv[2], folder, argv[3], RENAME_EXCHANGE) != 0) {
            std::perror("renameat2");
            return 1;
        }
    }
}
