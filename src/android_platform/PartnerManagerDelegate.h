#pragma once

#include <string>

// The partner-offer system of the Java side. Engine thread only; each call logs its fixed
// failure text and does nothing when the Java side lacks the method.
class PartnerManagerDelegate {
public:
    // The partner system is the Java side's to have or not; the scripts may always ask it.
    static bool available();
    static void initWithConfig(const std::string& config);
    static void showOffer(const std::string& type, const std::string& tag, const std::string& randomID, int handler);
    static void showPartner(const std::string& partner, const std::string& type, const std::string& randomID,
                            int handler);
};
