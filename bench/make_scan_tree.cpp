// Builds a reproducible folder tree for the scanner benchmark: the same names, sizes, modes and ages
// (relative to the time it runs) for the same seed and count.
//
//   make_scan_tree ROOT [FILES]      FILES defaults to 200000
//
// About 5 % of the files match *.tmp (some in upper case), 3 % are hidden, 2 % of the folders are
// dot-folders (whose files a scan must not report), ages run from 0 to 400 days at half-day offsets so
// whole-day conditions never sit on a boundary, and sizes spread from 0 to 10 MB as sparse files.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Folder {
    std::string path;
    int depth;
};

bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "make_scan_tree: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: make_scan_tree ROOT [FILES]\n");
        return 2;
    }
    const std::string root = argv[1];
    const long files = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 200000;
    if (files <= 0) {
        std::fprintf(stderr, "make_scan_tree: FILES must be a positive number\n");
        return 2;
    }
    std::mt19937_64 rng(20240612);
    const auto below = [&](std::uint64_t n) { return rng() % n; };

    if (!makeFolder(root))
        return 1;
    std::vector<Folder> folders{{root, 0}};
    const long folderCount = std::max(1L, files / 40);
    for (long i = 1; i < folderCount; ++i) {
        // Parents drawn from the folders so far, skipping ones already deep, give a bushy tree.
        const Folder* parent = &folders[below(folders.size())];
        while (parent->depth >= 7)
            parent = &folders[below(folders.size())];
        const bool dot = below(100) < 2;
        char name[32];
        std::snprintf(name, sizeof name, dot ? ".cache%ld" : "dir%ld", i);
        Folder folder{parent->path + "/" + name, parent->depth + 1};
        if (!makeFolder(folder.path))
            return 1;
        folders.push_back(std::move(folder));
    }

    static const char* const extensions[] = {".txt", ".log", ".dat", ".jpg", ".c", ".h", ".html", ".bak"};
    const std::time_t now = std::time(nullptr);
    long tmpCount = 0;
    for (long i = 0; i < files; ++i) {
        const Folder& folder = folders[below(folders.size())];
        const std::uint64_t kind = below(100);
        char name[48];
        if (kind < 5) {
            std::snprintf(name, sizeof name, below(4) == 0 ? "f%07ld.TMP" : "f%07ld.tmp", i);
            ++tmpCount;
        } else if (kind < 8) {
            std::snprintf(name, sizeof name, ".f%07ld%s", i, below(3) == 0 ? ".tmp" : ".cfg");
        } else {
            std::snprintf(name, sizeof name, "f%07ld%s", i, extensions[below(std::size(extensions))]);
        }
        const std::string path = folder.path + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, below(20) == 0 ? 0444 : 0644);
        if (fd < 0) {
            std::fprintf(stderr, "make_scan_tree: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        const double exponent = double(below(7001)) / 1000.0;  // 10^0 .. 10^7 bytes
        const off_t size = below(20) == 0 ? 0 : off_t(std::pow(10.0, exponent));
        const bool sized = ::ftruncate(fd, size) == 0;
        const std::time_t modified = now - std::time_t(below(401)) * 86400 - 43200;
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        const bool dated = ::futimens(fd, times) == 0;
        ::close(fd);
        if (!sized || !dated) {
            std::fprintf(stderr, "make_scan_tree: cannot size or date %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%s: %ld files (%ld named *.tmp, some inside dot-folders), %zu folders\n", root.c_str(), files, tmpCount,
                folders.size());
    return 0;
}
