// Timing, summaries and the report line shared by the benchmarks. Plain standard C++, so that
// it can sit beside the program's headers or the C library's.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double NowMicroseconds() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Microseconds of processor time this thread has used: its own work, in the program and in the
// kernel on its behalf, without other processes' (the servers') and without its waits.
inline double ThreadMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Samples of one contender, in microseconds.
class Samples {
   public:
    void add(double value) { values_.push_back(value); }
    std::size_t count() const { return values_.size(); }
    // The value below which this fraction of the samples lies (0.5 the median).
    double quantile(double fraction) const {
        if (values_.empty()) return 0;
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        const auto index =
            static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }

    const std::vector<double>& values() const { return values_; }

   private:
    std::vector<double> values_;
};

// One contender's value in each round of a benchmark (a median, a processor time).
using Rounds = std::vector<double>;

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One row of the benchmarks' common table: what was measured, the medians over the rounds of
// the two contenders, the median of the rounds' ratios with their spread (lowest to highest),
// and the target the ratio must stay within (0: none).
inline void ReportRow(const std::string& what, const char* unit, const Rounds& ours,
                      const Rounds& theirs, double target) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
    const double ratio = Median(ratios);
    const double lowest = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    const double highest = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    char verdict[40] = "-";
    if (target > 0)
        std::snprintf(verdict, sizeof verdict, "<= %.2f %s", target,
                      ratio <= target ? "met" : "MISSED");
    std::printf("| %s | %.1f %s | %.1f %s | %.2f | %.2f-%.2f (%zu) | %s |\n", what.c_str(),
                Median(ours), unit, Median(theirs), unit, ratio, lowest, highest, ratios.size(),
                verdict);
    std::fflush(stdout);
}

// A count given as --name N on the command line, or the default.
inline int IntArgument(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return std::stoi(argv[i + 1]);
    return fallback;
}
inline std::string TextArgument(int argc, char** argv, const std::string& name,
                                const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return fallback;
}

}  // namespace bench
