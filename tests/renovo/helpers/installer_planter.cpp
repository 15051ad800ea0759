// Plants a program as the updater's downloaded installer again and again until killed, as another user
// who can write the cache folder's parent would: takes the folder "renovo" (making it 0777 when it is
// not theirs, moving a foreign one aside where the parent lets them) and swaps "setup.exe" for PROGRAM.
//   installer_planter CACHE_PARENT PROGRAM
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: installer_planter CACHE_PARENT PROGRAM\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/renovo";
    std::vector<char> program;
    if (FILE* in = std::fopen(argv[2], "rb")) {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
            program.insert(program.end(), block, block + got);
        std::fclose(in);
    } else {
        std::perror(argv[2]);
        return 1;
    }
    bool told = false;
    for (unsigned round = 0;; ++round) {
        struct stat status {};
        if (::lstat(folder.c_str(), &status) == 0 && status.st_uid != ::geteuid())
            ::rename(folder.c_str(), (folder + ".stolen" + std::to_string(round)).c_str());
        ::mkdir(folder.c_str(), 0777);
        ::chmod(folder.c_str(), 0777);
        const std::string planted = folder + "/.planted";
        const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777);
        if (fd >= 0) {
            const bool whole = ::write(fd, program.data(), program.size()) == ssize_t(program.size());
            ::fchmod(fd, 0777);
            ::close(fd);
            if (whole)
                ::rename(planted.c_str(), (folder + "/setup.exe").c_str());
        }
        if (!told) {
            // Tells the test that the planting runs.
            std::puts("planting");
            std::fflush(stdout);
            told = true;
        }
    }
}
