#pragma once

#include <string>

#include <httplib.h>
#include <json/json.h>

namespace localserver {

// The services' answers: one line of compact JSON, and errors as {"result":"err"} with a code
// and a message for people.
inline std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

inline void sendJson(httplib::Response& response, int status, const Json::Value& value) {
    response.status = status;
    response.set_content(compactJson(value), "application/json");
}

inline void sendError(httplib::Response& response, int status, const std::string& error, const std::string& message) {
    Json::Value body(Json::objectValue);
    body["result"] = "err";
    body["error"] = error;
    body["message"] = message;
    sendJson(response, status, body);
}

}  // namespace localserver
