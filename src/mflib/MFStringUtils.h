#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Byte-string helpers shared by the web requests, the event log and the script bridge. They
// work on bytes in the C locale: UTF-8 passes through untouched except where a rule names bytes.

// Request parameters and event-log records: byte-wise ascending keys, each key once.
using MFParameterMap = std::map<std::string, std::string>;
using MFStringList = std::vector<std::string>;

// Letters, digits and !$'()*+-._ stay; every other byte becomes %xx in lower-case hex.
std::string urlEncode(const std::string& text);
// %xx (either case) becomes its byte; a % at the very end stays; + stays +.
std::string urlDecode(const std::string& text);
std::string xmlEncode(const std::string& text);
std::string xmlDecode(const std::string& text);

std::string toQueryString(const MFParameterMap& params);
std::string toNonEncodedQueryString(const MFParameterMap& params);
// False, with `params` untouched, when a piece has no key; otherwise `params` is replaced.
bool fromQueryString(MFParameterMap& params, const std::string& text);

std::string& uppercase(std::string& text);
std::string& lowercase(std::string& text);
std::string& ltrim(std::string& text);
std::string& rtrim(std::string& text);
std::string& trim(std::string& text);

bool stringStartsWith(const std::string& text, const std::string& prefix);
bool stringEndsWithString(const std::string& text, const std::string& suffix);
// Replaced text is not searched again; an empty `from` returns the text unchanged.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to);

// Pieces up to each separator; the bytes after the last one form a piece only when there are any.
MFStringList split(const std::string& text, char separator);
MFStringList& split(const std::string& text, char separator, MFStringList& pieces);
MFStringList splitAndTrim(const std::string& text, char separator);
MFStringList& splitAndTrim(const std::string& text, char separator, MFStringList& pieces);

std::string fromInt(std::uint64_t value);
std::int64_t getUTCMSSinceEpoch();
