#pragma once

#include <cstddef>
#include <string>

namespace zarv::bench {

// The JSON text both programs answer a data request of `size` bytes with: an array of small
// records, about `size` bytes long, the same text in the shell and in the baseline.
inline std::string answer_data(std::size_t size) {
  std::string text = "[";
  for (std::size_t i = 0; text.size() + 64 < size; ++i) {
    if (i != 0) text += ',';
    text += "{\"id\":" + std::to_string(i) + ",\"name\":\"item-" + std::to_string(i) +
            "\",\"value\":\"abcdefghijklmnopqrstuvwxyz\"}";
  }
  text += ']';
  return text;
}

// The number of records in answer_data(size), which the page checks.
inline std::size_t answer_records(std::size_t size) {
  std::size_t records = 0;
  std::string text = answer_data(size);
  for (char c : text) records += c == '{';
  return records;
}

}  // namespace zarv::bench
