#pragma once

#include <string>

// The Java calls behind MFMiscUtils. Each answers its neutral default (and logs its fixed
// failure text at level 3) when the Java method is missing.
std::string androidGetOSVersion();
bool androidIsTablet();
std::string androidGetAppVersionString();
std::string androidGetSimpleAppVersionString();
std::string androidGetAppName();
std::string androidGetDeviceID();
std::string androidGetDeviceModel();
std::string androidGetLanguage();
std::string androidGetWIFIMacAddress();
std::string androidGetIMEI();
std::string androidGetAndroidID();
std::string androidGetODIN1();
std::string androidGetODINMD5();
std::string androidSHA256HashString(const std::string& text);
std::string androidSHA1HashString(const std::string& text);
std::string androidGetAppMetaData(const std::string& key, const std::string& defaultValue);

// The platform commands and queries (vibration, back key, push state, display density, file
// MD5) live with the other device commands in PlatformCommands.h.
