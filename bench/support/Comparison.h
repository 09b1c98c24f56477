#pragma once
// A benchmark that compares the project's way of doing a piece of work with the same work done the
// ordinary way with the bare library (or, without a bare side, holds one measure against a limit).
//
// Each side runs once to warm up, then both run `runs` times interleaved (project, bare, project, bare,
// ...), so that both meet the same state of a shared machine. A run's ratio is the project's time over the
// bare time of the same round; the result is the median of those ratios with their lowest and highest
// (the spread). A side without a bare one may measure something other than a time (memory, in its own
// unit). The program's last lines give one result each; a result whose spread is wider than its
// goal's margin (the goal minus one, for a ratio) says so, as its median alone is then not to be trusted.
//
// With $LVT_BENCH_SUMMARY naming a file, each result is also appended to it as one tab-separated line
// (program, name, median, lowest, highest, goal, unit, verdict, remark), which scripts/bench prints as
// one table of every program's results.
//
// With $LVT_BENCH_QUICK set (not empty, not 0), every comparison runs its warm-up and two rounds and no
// result is held against its goal: a check that each program runs to its end (CI runs them so, in the
// sanitizer build), not a measure.

#include <functional>
#include <string>

namespace lvt::bench {

// Seconds of wall-clock time spent in `work`.
double wallSeconds(const std::function<void()>& work);
// Seconds of this process's processor time (all its threads) spent in `work`: for single-threaded work
// on a machine shared with other jobs, steadier than the wall clock.
double cpuSeconds(const std::function<void()>& work);

struct Comparison {
    // The result's name in the program's lines and the summary table.
    std::string name;
    // One run of each side: the seconds it took (the side times itself, leaving out its preparation).
    // A negative or non-finite value fails the run.
    std::function<double()> project;
    // Empty: the goal is a time in milliseconds that the project's side should not exceed.
    std::function<double()> bare;
    // The project's time over the bare time at most (or milliseconds at most); 0: recorded, no goal.
    double goal = 0;
    // Interleaved rounds after the warm-up; $LVT_BENCH_RUNS raises it for every comparison ($LVT_BENCH_QUICK
    // makes it two).
    int runs = 5;
    // Without a bare side, what the project's side measures when it is not a time: its unit ("MB"), in
    // which it returns its figure and the goal is given (the figure may be negative).
    std::string unit = "";
};

// Registers `comparison` as a benchmark of the program (named as it is).
void add(Comparison comparison);

// The program's main: checks the shipped fonts, runs the registered benchmarks (Google Benchmark's
// options apply), prints one line per comparison and appends it to the summary. 0 when every
// comparison ran; 1 when one failed; 2 when the resources are missing.
int runMain(int argc, char** argv);
// Whether $LVT_BENCH_QUICK asks for a quick run (set, not empty, not 0): a program may then also make its
// largest cases smaller.
bool quick();

}  // namespace lvt::bench
