// Whole files, tar archives of pictures, and CSV tables. Failures throw.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <span>
#include <string>
#include <vector>

namespace kob::training {

namespace fs = std::filesystem;

std::vector<uint8_t> read_file(const fs::path& path);

// The file is replaced in one step, so an interrupted checkpoint leaves the last one whole.
void write_file(const fs::path& path, std::span<const uint8_t> bytes);

// A model is stored as the library's own record of it.
template <typename T>
std::span<const uint8_t> bytes_of(const T& record) {
  static_assert(std::is_trivially_copyable_v<T>);
  return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

void append_record(const auto& record, std::vector<uint8_t>& bytes) {
  std::ranges::copy(bytes_of(record), std::back_inserter(bytes));
}

// The members of ustar archives, held in memory. Safe to read from several threads.
class archive {
 public:
  archive(std::initializer_list<fs::path> paths);

  cv::Mat gray(const std::string& name) const;
  cv::Mat rgba(const std::string& name) const;

 private:
  std::map<std::string, std::vector<uint8_t>> members_;
};

class csv_row {
 public:
  using header = std::map<std::string, size_t>;

  csv_row(std::shared_ptr<const header> columns, std::vector<std::string> cells)
      : columns_(std::move(columns)), cells_(std::move(cells)) {}

  const std::string& text(const std::string& column) const {
    return cells_.at(columns_->at(column));
  }
  int integer(const std::string& column) const { return std::stoi(text(column)); }

  // NaN for an empty cell.
  float number(const std::string& column) const;

 private:
  std::shared_ptr<const header> columns_;
  std::vector<std::string> cells_;
};

// A table with a header line and no quoting, plain or gzipped.
std::vector<csv_row> read_csv(const fs::path& path);

}  // namespace kob::training
