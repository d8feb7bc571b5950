#include "app/convert_batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> file_id(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

struct Job {
  std::string input, output, refusal;
};

// Messages and the progress line of a batch, from any worker.
class BatchReporter {
 public:
  BatchReporter(ConvertIo& io, std::size_t total, bool progress)
      : io_(io), total_(total), progress_(progress) {}

  void report(const ConversionReport& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (report.outcome == Outcome::Failed) ++failed_;
    if (report.outcome == Outcome::UsageError) usage_error_ = true;
    if (progress_) io_.err << "\r\033[K";
    if (!report.message.empty()) io_.err << report.message << '\n';
    if (progress_) io_.err << "converted " << done_ << " of " << total_ << std::flush;
  }
  void finish() {
    if (progress_) io_.err << '\n' << std::flush;
  }
  int exit_status() const {
    if (usage_error_) return 2;
    return failed_ == 0 ? 0 : 1;
  }

 private:
  ConvertIo& io_;
  std::mutex mutex_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  bool usage_error_ = false;
  bool progress_;
};

// The outputs this batch has written, by the file they became: on a file
// system that ignores case, Pic.png and pic.png are one file.
class WrittenOutputs {
 public:
  // The earlier input whose output `output` already is, or "".
  std::string owner_of(const std::string& output) {
    const std::optional<FileId> id = file_id(output);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!id) return "";
    const auto found = owners_.find(*id);
    return found == owners_.end() ? "" : found->second;
  }
  // Records a written output; the input whose output it replaced, or "".
  std::string record(const std::string& output, const std::string& input) {
    const std::optional<FileId> id = file_id(output);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!id) return "";
    const auto [found, inserted] = owners_.emplace(*id, input);
    return inserted ? "" : found->second;
  }

 private:
  std::mutex mutex_;
  std::map<FileId, std::string> owners_;
};

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Outputs are worked out first, so that two inputs of the same base name
// cannot overwrite each other's output, and no input is overwritten: not
// its own, nor any other on the line (known by device and inode, so that
// links and other spellings of a path count too).
std::vector<Job> plan_jobs(const ConvertOptions& options) {
  std::set<FileId> input_files;
  for (const std::string& input : options.inputs) {
    if (const std::optional<FileId> id = file_id(input)) input_files.insert(*id);
  }
  // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "." + string.
  std::string extension = ".";
  extension += export_format_name(*options.format);
  std::vector<Job> jobs;
  std::set<fs::path> claimed;
  for (const std::string& input : options.inputs) {
    Job job{input, (fs::path(options.output_dir) / fs::path(input).stem()).string() + extension,
            ""};
    std::error_code ec;
    const fs::path key = fs::absolute(job.output, ec).lexically_normal();
    const std::optional<FileId> output_id = file_id(job.output);
    const std::optional<FileId> input_id = file_id(input);
    if (output_id && input_id && *output_id == *input_id) {
      job.refusal = input + ": not converted (its output " + job.output + " is the input)";
    } else if (output_id && input_files.count(*output_id) != 0) {
      job.refusal = input + ": not converted (its output " + job.output + " is another input)";
    } else if (!claimed.insert(key).second) {
      job.refusal =
          input + ": not converted (" + job.output + " is the output of an earlier input)";
    }
    if (!job.refusal.empty()) job.refusal = convert_prefixed(job.refusal);
    jobs.push_back(job);
  }
  return jobs;
}

// Jobs whose outputs differ only in letter case run one after another in one
// worker, so that when the file system takes them for one file the later
// finds the earlier's output already there, and is refused.
std::vector<std::vector<std::size_t>> group_by_folded_output(const std::vector<Job>& jobs) {
  std::vector<std::vector<std::size_t>> groups;
  std::map<std::string, std::size_t> group_of;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const auto [found, inserted] = group_of.emplace(lowercase(jobs[i].output), groups.size());
    if (inserted) groups.emplace_back();
    groups[found->second].push_back(i);
  }
  return groups;
}

ConversionReport run_job(const ConvertOptions& options, const Job& job, WrittenOutputs& written) {
  ConversionReport report;
  if (!job.refusal.empty()) {
    report.message = job.refusal;
    return report;
  }
  if (const std::string owner = written.owner_of(job.output); !owner.empty()) {
    report.message = convert_prefixed(job.input + ": not converted (its output " + job.output +
                                      " is the same file as the output of " + owner + ")");
    return report;
  }
  report = convert_one(options, *options.format, job.input, job.output, nullptr);
  if (report.outcome == Outcome::Failed || report.outcome == Outcome::UsageError) return report;
  // Two workers that wrote one file under two spellings at once: the
  // earlier output is lost, which must not pass for success.
  if (const std::string owner = written.record(job.output, job.input); !owner.empty()) {
    report.outcome = Outcome::Failed;
    report.message = convert_prefixed(job.input + ": its output " + job.output +
                                      " replaced the output of " + owner + " (the same file)");
  }
  return report;
}

}  // namespace

int convert_batch(const ConvertOptions& options, ConvertIo& io) {
  std::error_code ec;
  fs::create_directories(options.output_dir, ec);
  std::error_code ignored;  // ec keeps the reason the directory could not be made
  if (!fs::is_directory(options.output_dir, ignored)) {
    io.err << convert_prefixed("cannot use output directory " + options.output_dir +
                               (ec ? ": " + ec.message() : std::string(": not a directory")))
           << '\n';
    return 1;
  }

  const std::vector<Job> jobs = plan_jobs(options);
  const std::vector<std::vector<std::size_t>> groups = group_by_folded_output(jobs);
  unsigned workers = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  workers = std::clamp<unsigned>(workers, 1, static_cast<unsigned>(groups.size()));
  BatchReporter reporter(io, jobs.size(), io.err_is_terminal && !options.quiet);
  WrittenOutputs written;
  std::atomic<std::size_t> next{0};
  // Each worker holds one of the run's threads while it has files to
  // convert; once none are left it gives its thread to the bands of the
  // pictures still being drawn.
  std::atomic<int> held{
      options.threads != nullptr ? static_cast<int>(options.threads->try_acquire(workers)) : 0};
  auto work = [&] {
    for (std::size_t g = next++; g < groups.size(); g = next++) {
      for (const std::size_t i : groups[g]) reporter.report(run_job(options, jobs[i], written));
    }
    if (held.fetch_sub(1) > 0) options.threads->release(1);
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  reporter.finish();
  return reporter.exit_status();
}
