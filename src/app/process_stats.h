#pragma once
// What the program measures of its own process for the run's report (--report): processor
// time, peak memory, and when the first frame was shown. Linux: read from getrusage and /proc.
namespace app::ProcessStats {

/// Processor seconds the process has used, user and system together.
double cpuSeconds();
/// The most memory the process has held, in MB (VmHWM: unlike getrusage's figure it starts
/// afresh at exec); 0 when it cannot be read.
double peakMemoryMB();
/// Seconds since the kernel started this process (to within its clock tick); -1 when unknown.
double secondsSinceProcessStart();
/// The steady clock's reading in seconds: the system's monotonic clock, which other processes
/// (a benchmark that starts this one) read too.
double monotonicSeconds();

}  // namespace app::ProcessStats
