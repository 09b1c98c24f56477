/*
 * Times registered pairs of workloads, or a single workload or measure, through Google Benchmark
 * and reports the median, spread and verdict of each. `add` stores a comparison and registers
 * `run` for it, so it has to be called before `runMain`, which starts the benchmarks. Each call of
 * `run` leaves one `Result` in a list shared by the whole process, and `runMain` prints that list
 * once the library has finished, adding each result to a summary file if one is named. Neither
 * shared list is locked.
 */
#include "Comparison.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "ShippedResources.h"

namespace lvt::bench {

namespace {

struct Result {
    std::string name;
    // This and the two bounds hold a ratio, milliseconds or the measure's own unit, depending on
    // `ratio` and `unit`.
    double median = 0;
    double lowest = 0;
    double highest = 0;
    double projectMs = 0;
    double bareMs = 0;
    double goal = 0;
    bool ratio = true;
    std::string unit;  // of a measure that is not a time
    int runs = 0;
    std::string failure;
};

// Held by pointer because `add` hands each comparison's address to the benchmark library; the
// address must survive growth of the vector.
std::vector<std::unique_ptr<Comparison>>& comparisons() {
    static std::vector<std::unique_ptr<Comparison>> list;
    return list;
}

std::vector<Result>& results() {
    static std::vector<Result> list;
    return list;
}

// Sorts its own copy, so the caller's order is kept. An even count averages the middle two: 1, 2,
// 4, 8 gives 3. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A side can therefore report failure by returning a negative number or NaN.
bool usable(double seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}

// A run that only checks that each side works: two rounds, no verdicts.
constexpr int kQuickRuns = 2;

int runsFor(const Comparison& comparison) {
    if (quick())
        return kQuickRuns;
    const char* text = std::getenv("LVT_BENCH_RUNS");
    const int asked = text ? std::atoi(text) : 0;
    // The environment can raise the number of runs but not lower it: with 8 in the comparison and
    // 3 asked for, 8 are made. Text that is not a number counts as 0.
    return std::max({5, comparison.runs, asked});
}

void run(benchmark::State& state, const Comparison* comparison) {
    Result result;
    result.name = comparison->name;
    result.goal = comparison->goal;
    result.ratio = static_cast<bool>(comparison->bare);
    result.unit = result.ratio ? "" : comparison->unit;
    const bool measure = !result.unit.empty();
    // A measure's figure may be below zero (memory given back); a time's never.
    const auto usableFigure = [&](double p) { return measure ? std::isfinite(p) : usable(p); };
    // `ratios` holds the reported figure even when there is no bare side: then it is the measure
    // itself or the time in milliseconds.
    std::vector<double> project, bare, ratios;
    // The warm-up: first touches of code, files and caches belong to neither side's runs.
    if (!usableFigure(comparison->project()) || (result.ratio && !usable(comparison->bare())))
        result.failure = "the warm-up failed";
    for (auto _ : state) {
        // After a failure the remaining iterations do no work but still set a time, as the
        // benchmark is registered with manual timing.
        if (!result.failure.empty()) {
            state.SetIterationTime(0);
            continue;
        }
        const double p = comparison->project();
        // Without a bare side, 1 stands in so that the check below passes.
        const double b = result.ratio ? comparison->bare() : 1;
        if (!usableFigure(p) || !usable(b) || (result.ratio && b <= 0)) {
            result.failure = "a run failed";
            state.SetIterationTime(0);
            continue;
        }
        project.push_back(p);
        bare.push_back(b);
        // Each round is divided by its own bare run before the median is taken. Project times 2,
        // 4, 9 against 1, 4, 3 give ratios 2, 1, 3 and a median of 2, not the 4/3 of the separate
        // medians.
        ratios.push_back(result.ratio ? p / b : measure ? p : p * 1000);
        state.SetIterationTime(measure ? 0 : p);
    }
    if (!result.failure.empty()) {
        state.SkipWithError(result.failure.c_str());
    } else {
        result.runs = static_cast<int>(ratios.size());
        result.median = median(ratios);
        result.lowest = *std::min_element(ratios.begin(), ratios.end());
        result.highest = *std::max_element(ratios.begin(), ratios.end());
        result.projectMs = median(project) * 1000;
        if (measure)
            state.counters[result.unit] = result.median;
        else
            state.counters["project_ms"] = result.projectMs;
        if (result.ratio) {
            result.bareMs = median(bare) * 1000;
            state.counters["bare_ms"] = result.bareMs;
            state.counters["ratio"] = result.median;
        }
    }
    results().push_back(result);
}

std::string number(double value) {
    char text[32];
    // Keeps about three digits: 123.4 becomes 123, 12.34 becomes 12.3 and 1.234 becomes 1.23.
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

std::string unitOf(const Result& r) {
    return r.ratio ? "×" : r.unit.empty() ? " ms" : " " + r.unit;
}

// The verdict, and a remark on the spread.
std::pair<std::string, std::string> judge(const Result& r) {
    if (!r.failure.empty())
        return {"FAILED", r.failure};
    if (quick())
        return {"quick run", ""};
    // A goal of zero or less means the figure is only recorded.
    if (r.goal <= 0)
        return {"recorded", ""};
    std::string remark;
    // With a goal of 1.5 the margin over parity is 0.5, so ratios from 1.2 to 1.8 draw the remark.
    // It does not alter the verdict, which rests on the median.
    if (r.ratio && r.highest - r.lowest > r.goal - 1)
        remark = "spread wider than the goal's margin";
    else if (!r.ratio && r.lowest <= r.goal && r.highest > r.goal)
        remark = "spread crosses the goal";
    return {r.median <= r.goal ? "met" : "missed", remark};
}

std::string line(const Result& r) {
    const auto [verdict, remark] = judge(r);
    std::ostringstream out;
    out << r.name << ": ";
    if (!r.failure.empty()) {
        out << verdict << " (" << remark << ")";
        return out.str();
    }
    const std::string unit = unitOf(r);
    out << number(r.median) << unit << " median of " << r.runs << " (spread " << number(r.lowest) << "–"
        << number(r.highest) << unit;
    if (r.ratio)
        out << "; " << number(r.projectMs) << " ms against " << number(r.bareMs) << " ms bare";
    out << ")";
    if (quick())
        out << ": " << verdict;
    else if (r.goal > 0)
        out << ", goal ≤ " << number(r.goal) << unit << ": " << verdict;
    if (!remark.empty())
        out << "; " << remark;
    return out.str();
}

void appendToSummary(const std::string& program, const Result& r) {
    const char* path = std::getenv("LVT_BENCH_SUMMARY");
    if (path == nullptr || *path == '\0')
        return;
    const auto [verdict, remark] = judge(r);
    // Appending lets several programs share one summary, one tab-separated line per result.
    std::ofstream out(path, std::ios::app);
    const bool ran = r.failure.empty();
    out << program << '\t' << r.name << '\t' << (ran ? number(r.median) : "-") << '\t'
        << (ran ? number(r.lowest) + "-" + number(r.highest) : "-") << '\t'
        << (r.goal > 0 ? number(r.goal) : "-") << '\t'
        << (r.ratio          ? "x"
            : r.unit.empty() ? "ms"
                             : r.unit)
        << '\t' << verdict << '\t' << remark << '\n';
}

}  // namespace

double wallSeconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts processor time of all the process's threads, so time spent waiting adds nothing.
double cpuSeconds(const std::function<void()>& work) {
    auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    const double start = now();
    work();
    return now() - start;
}

void add(Comparison comparison) {
    // Has to come before the move below, which empties `comparison`.
    const int runs = runsFor(comparison);
    comparisons().push_back(std::make_unique<Comparison>(std::move(comparison)));
    const Comparison* registered = comparisons().back().get();
    benchmark::RegisterBenchmark(registered->name.c_str(), run, registered)
        ->Iterations(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

bool quick() {
    const char* text = std::getenv("LVT_BENCH_QUICK");
    return text != nullptr && *text != '\0' && std::string_view(text) != "0";
}

int runMain(int argc, char** argv) {
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    if (const std::string missing = missingShippedFonts(); !missing.empty()) {
        std::cerr
            << program << ": the shipped fonts are not found (" << missing
            << "); run it from the build tree, where they are copied beside it, or set LVT_RESOURCES_DIR\n";
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool failed = false;
    std::cout.flush();
    for (const Result& r : results()) {
        std::cout << line(r) << '\n';
        appendToSummary(program, r);
        // Only a failed run makes the exit status 1; a missed goal leaves it at 0.
        failed = failed || !r.failure.empty();
    }
    std::cout.flush();
    return failed ? 1 : 0;
}

}  // namespace lvt::bench
