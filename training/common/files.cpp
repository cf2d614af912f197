/*
 * Loads files whole and parses them in memory. An archive copies every tar member into a map by
 * name and decodes a picture only when asked, so lookups do not touch the disk. A CSV table
 * becomes rows of text that share one map from column name to cell index; cells turn into numbers
 * at each access.
 */
#include "training/common/files.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace kob::training {
namespace {

std::vector<std::string> split_cells(std::string_view line) {
  // Cuts the line end, so that the last cell is clean: "a,,b\r\n" gives "a", "" and "b".
  line = line.substr(0, line.find_first_of("\r\n"));
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::string tar_field(const uint8_t* header, size_t offset, size_t size) {
  const auto* text = reinterpret_cast<const char*>(header + offset);
  // A tar field that fills its whole width has no terminating zero, so the length is bounded by
  // the field.
  return {text, strnlen(text, size)};
}

}  // namespace

std::vector<uint8_t> read_file(const fs::path& path) {
  std::vector<uint8_t> bytes(fs::file_size(path));
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes;
}

void write_file(const fs::path& path, std::span<const uint8_t> bytes) {
  // The draft lies beside the target, so the rename stays within one file system and can replace
  // it in one step.
  const fs::path draft = path.string() + ".draft";
  std::ofstream file(draft, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
  // Closing flushes the buffer, so the check below also sees a late write error, before the old
  // file is replaced.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
  fs::rename(draft, path);
}

archive::archive(std::initializer_list<fs::path> paths) {
  constexpr size_t block = 512;
  for (const fs::path& path : paths) {
    const std::vector<uint8_t> tar = read_file(path);
    // A header that starts with a zero byte marks the end of the archive.
    for (size_t at = 0; at + block <= tar.size() && tar[at] != 0;) {
      const uint8_t* header = &tar[at];
      const size_t size = std::stoul(tar_field(header, 124, 12), nullptr, 8);
      // The loop condition guarantees a full header here, so the subtraction cannot wrap.
      if (size > tar.size() - at - block) throw std::runtime_error(path.string() + " is cut short");
      members_[tar_field(header, 0, 100)].assign(header + block, header + block + size);
      // Contents are padded to whole blocks: 700 bytes take 1024, so the next header is 1536 bytes
      // on.
      at += block + (size + block - 1) / block * block;
    }
  }
}

cv::Mat archive::gray(const std::string& name) const {
  return cv::imdecode(members_.at(name), cv::IMREAD_GRAYSCALE);
}

cv::Mat archive::rgba(const std::string& name) const {
  cv::Mat pixels;
  cv::cvtColor(cv::imdecode(members_.at(name), cv::IMREAD_COLOR), pixels, cv::COLOR_BGR2RGBA);
  return pixels;
}

float csv_row::number(const std::string& column) const {
  return text(column).empty() ? NAN : std::stof(text(column));
}

std::vector<csv_row> read_csv(const fs::path& path) {
  // gzopen also reads files that are not compressed, so both kinds take this path.
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
  std::array<char, 16384> line{};
  const auto read_line = [&] { return gzgets(file.get(), line.data(), line.size()) != nullptr; };
  if (!file || !read_line()) throw std::runtime_error("cannot read " + path.string());

  const auto columns = std::make_shared<csv_row::header>();
  // The map's size before each insertion is the column's index, which holds only while the names
  // are unique.
  for (const std::string& name : split_cells(line.data())) columns->emplace(name, columns->size());

  std::vector<csv_row> rows;
  while (read_line()) rows.emplace_back(columns, split_cells(line.data()));
  return rows;
}

}  // namespace kob::training
