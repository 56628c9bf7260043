#pragma once

#include <string>

// Calls that make the device act for the scripts and the core; engine thread only. Each logs
// its fixed failure text and does nothing when the Java side lacks the method.
// The five that open a screen over the game pause the director first; the Java side resumes it
// when the screen closes.
void androidShowDebugDialog();
void androidShowGiftDialog(const std::string& argument);
void androidOpenWebviewPopup(const std::string& argument);
void androidCloseWebviewPopup();
void androidOpenEmailApp(const std::string& argument);
void androidOpenSMSApp(const std::string& argument);
void androidEnableIdleTimeout(bool enable);
void androidPlayVibrationSound();
void androidOpenAppStore();
void androidOpenExternalURL(const std::string& url);
void androidAppiraterDidSignificantEvent();
void androidSetStringDefault(const std::string& key, const std::string& value);
void androidKeycodeBackPressConfirmed();
void androidSetLocalNotifications(const std::string& text);
void androidShare(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
                  const std::string& t5, int handlerId);
bool androidIsPushEnabled();
std::string androidGetTemporaryPath();
// The alert dialog of the alert views; its answer comes back through alertJNI.
void androidShowMFAlert(const std::string& title, const std::string& message, const std::string& button1,
                        const std::string& button2, int callbackId);
float androidGetDisplayDensity();
std::string androidGetFileMd5(const std::string& path);
