#pragma once

#include <string>

namespace localserver {

// A small file of the state directory, readable by its owner only and replaced atomically, so
// a crash mid-write leaves the previous content.
namespace PrivateStateFile {

enum class ReadStatus { Read, Missing, Failed };

ReadStatus read(const std::string& path, std::string& text, std::string& error);
bool writeAtomically(const std::string& directory, const std::string& path, const std::string& text,
                     std::string& error);

}  // namespace PrivateStateFile

}  // namespace localserver
