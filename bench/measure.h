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

// Microseconds of processor time this process has used, every thread of it: the GUI thread's
// work and that of the threads it hands work to (the resolver's, the toolkit's), in the program
// and in the kernel on their behalf, without other processes' (the servers') and without waits.
inline double ProcessMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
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

// What a row's target bounds: the ratio of the two sides, or the program's own value; judged
// on the median of the rounds, or on every round (the highest).
struct Target {
    enum class Of { None, Ratio, Value };
    Of of = Of::None;
    double limit = 0;
    bool everyRound = false;

    static Target None() { return {}; }
    static Target Ratio(double limit) { return {Of::Ratio, limit, false}; }
    static Target RatioInEveryRound(double limit) { return {Of::Ratio, limit, true}; }
    static Target Value(double limit) { return {Of::Value, limit, false}; }
};

// "min/median/max" of the rounds.
inline std::string Spread(const std::vector<double>& values, int decimals) {
    if (values.empty()) return "-";
    char text[96];
    std::snprintf(text, sizeof text, "%.*f/%.*f/%.*f", decimals,
                  *std::min_element(values.begin(), values.end()), decimals, Median(values),
                  decimals, *std::max_element(values.begin(), values.end()));
    return text;
}

// The decimals that show a value of this size.
inline int DecimalsFor(const std::vector<double>& values) {
    const double median = Median(values);
    return median >= 100 ? 0 : median >= 10 ? 1 : 2;
}

// One row of the benchmarks' common table: what was measured, each side's values over the
// rounds and the rounds' ratios (each as min/median/max), and the target with its verdict.
// An empty `theirs` makes a row of the program's value alone.
inline void ReportRow(const std::string& what, const char* unit, const Rounds& ours,
                      const Rounds& theirs, Target target) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
    std::string verdict = "-";
    if (target.of != Target::Of::None) {
        const std::vector<double>& judged = target.of == Target::Of::Ratio ? ratios : ours;
        const double value = judged.empty()      ? 1e300
                             : target.everyRound ? *std::max_element(judged.begin(), judged.end())
                                                 : Median(judged);
        char text[96];
        std::snprintf(text, sizeof text, "%s <= %.2f%s%s %s",
                      target.of == Target::Of::Ratio ? "ratio" : "value", target.limit,
                      target.of == Target::Of::Value ? " " : "",
                      target.of == Target::Of::Value ? unit : "",
                      value <= target.limit ? "met" : "not met");
        verdict = text;
        if (target.everyRound) verdict += " (every round)";
    }
    const std::string ratioText =
        ratios.empty() ? std::string("-")
                       : Spread(ratios, 2) + " (" + std::to_string(ratios.size()) + ")";
    std::printf("| %s | %s %s | %s%s%s | %s | %s |\n", what.c_str(),
                Spread(ours, DecimalsFor(ours)).c_str(), unit,
                Spread(theirs, DecimalsFor(theirs)).c_str(), theirs.empty() ? "" : " ",
                theirs.empty() ? "" : unit, ratioText.c_str(), verdict.c_str());
    std::fflush(stdout);
}
inline void ReportRow(const std::string& what, const char* unit, const Rounds& ours,
                      const Rounds& theirs, double ratioTarget) {
    ReportRow(what, unit, ours, theirs,
              ratioTarget > 0 ? Target::Ratio(ratioTarget) : Target::None());
}

// A count given as --name N on the command line, or the default.
inline int IntArgument(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return std::stoi(argv[i + 1]);
    return fallback;
}
inline bool HasArgument(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == name) return true;
    return false;
}
inline std::string TextArgument(int argc, char** argv, const std::string& name,
                                const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return fallback;
}

}  // namespace bench
