// safe_copy_floor FOLDER [WORKERS]: copies every *.json file of FOLDER onto itself the way a
// propagation run writes it, without parsing: the file read whole into one buffer, as the reader
// reads it, then its bytes written to a new file beside it, flushed to disk and renamed over it
// (the safe replace). WORKERS files at a time (default 2, the run's workers on the benchmark
// machine). The floor of the process comparison: the least a run that rewrites each file safely
// can cost.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "files_internal.h"
#include "showdoc/files.h"
#include "showdoc/targets.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: safe_copy_floor FOLDER [WORKERS]\n");
        return 2;
    }
    const showdoc::Result<std::vector<std::filesystem::path>> listed =
        showdoc::list_target_files(showdoc::path_from_utf8(argv[1]));
    if (!listed) {
        std::fprintf(stderr, "safe_copy_floor: %s\n", listed.error().c_str());
        return 1;
    }
    const std::vector<std::filesystem::path>& files = *listed;
    const unsigned workers =
        argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 2;
    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1)) {
            const showdoc::Result<showdoc::FileBuffer> bytes = showdoc::read_file_buffer(files[i]);
            const showdoc::Status written =
                bytes ? showdoc::replace_file_safely(files[i], bytes->view())
                      : showdoc::Status(bytes.failure());
            if (!written) {
                std::fprintf(stderr, "safe_copy_floor: %s\n", written.error().c_str());
                ++failed;
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return failed == 0 ? 0 : 1;
}
