// The same-run yardstick for our reader: Allegro (portSMF) parsing the bytes of one Standard
// MIDI File into its own sequence, again and again. Built and run by compare-readers.sh, not by
// CMake or CI.
//
//   portsmf_read FILE ROUNDS
//
// Prints one line per round: the CPU milliseconds of one parse (the median of the parses of
// that round) and the number of events the sequence holds.

// allegro.h uses memcpy without including its header.
#include <cstring>

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <streambuf>
#include <vector>

namespace {

// Reads the file's bytes in memory, as our reader does, without copying them per parse.
class TMemoryBuffer : public std::streambuf {
public:
    explicit TMemoryBuffer(std::vector<char>& bytes) {
        setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode) override {
        char* target = dir == std::ios_base::beg   ? eback() + offset
                       : dir == std::ios_base::cur ? gptr() + offset
                                                   : egptr() + offset;
        if (target < eback() || target > egptr()) return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long EventCount(Alg_seq& seq) {
    long n = 0;
    for (int i = 0; i < seq.tracks(); ++i)
        n += seq.track(i)->length();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: portsmf_read FILE ROUNDS\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "portsmf_read: cannot read %s\n", argv[1]);
        return 1;
    }
    const int rounds = std::max(1, std::atoi(argv[2]));
    // Enough parses per round for about a tenth of a second of work.
    int parses = 1;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> times;
        long events = 0;
        double spent = 0;
        for (int i = 0; i < parses || spent < 100; ++i) {
            TMemoryBuffer buffer(bytes);
            std::istream in(&buffer);
            const double start = ThreadCpuMs();
            Alg_seq seq(in, true);
            const double took = ThreadCpuMs() - start;
            if (seq.get_read_error() != alg_no_error) {
                std::fprintf(stderr, "portsmf_read: %s does not parse\n", argv[1]);
                return 1;
            }
            events = EventCount(seq);
            times.push_back(took);
            spent += took;
        }
        parses = static_cast<int>(times.size());
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        std::printf("%.4f %ld\n", times[times.size() / 2], events);
    }
    return 0;
}
