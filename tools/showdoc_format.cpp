// showdoc-format IN OUT: reads the show document IN and writes it to OUT in the layout both
// programs write. On failure prints the reason to standard error, leaves OUT untouched and exits
// with a non-zero status.
#include <cstdio>
#include <string>
#include <string_view>

#include "showdoc/files.h"
#include "showdoc/json.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#endif

namespace {

// The document is built at once from hundreds of thousands of small allocations, and on a fresh
// heap most of the time then goes to page faults, one per 4 KiB touched. Reserve the heap the
// document will take up front in huge pages (where the system offers them on request): the heap
// is extended by one allocation marked for huge pages and given back to the allocator, which is
// told to keep it rather than return it to the system.
void prepare_heap(const std::filesystem::path& in) {
#if defined(__linux__) && defined(__GLIBC__)
    std::error_code ec;
    const std::uintmax_t file_size = std::filesystem::file_size(in, ec);
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (ec || file_size < 4 * kHuge)
        return;
    // The tree takes about two and a half times the text; the text itself is held meanwhile.
    const std::size_t reserve =
        static_cast<std::size_t>(std::min<std::uintmax_t>(file_size * 4, std::uintmax_t{1} << 30));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(reserve + kHuge));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * reserve + kHuge));
    void* block = std::malloc(reserve);
    if (block == nullptr)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + kHuge - 1) & ~std::uintptr_t{kHuge - 1};
    const std::uintptr_t last = (begin + reserve) & ~std::uintptr_t{kHuge - 1};
    if (last > first)
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    std::free(block);
#else
    static_cast<void>(in);
#endif
}

int run(const std::filesystem::path& in, const std::filesystem::path& out) {
    prepare_heap(in);
    showdoc::ReadResult read = showdoc::read_json(in);
    if (!read.ok) {
        std::fprintf(stderr, "showdoc-format: %s: %s\n", showdoc::path_to_utf8(in).c_str(),
                     read.error.c_str());
        return 1;
    }
    const showdoc::WriteResult written = showdoc::write_json(out, read.value);
    if (!written.ok) {
        std::fprintf(stderr, "showdoc-format: %s\n", written.error.c_str());
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: showdoc-format IN OUT\n"
                 "Reads the show document IN and writes it to OUT in the canonical layout.\n");
    return 2;
}

}  // namespace

#if defined(_WIN32)
// Wide arguments: file names outside the system code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return usage();
    return run(std::filesystem::path(argv[1]), std::filesystem::path(argv[2]));
}
#else
int main(int argc, char** argv) {
    if (argc != 3)
        return usage();
    return run(showdoc::path_from_utf8(argv[1]), showdoc::path_from_utf8(argv[2]));
}
#endif
