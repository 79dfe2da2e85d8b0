#pragma once

#include <cstdint>
#include <string>

// One step of the client's start-up, as recorded on the time line. Texts are UTF-8.
struct tagTimeLineInfo
{
    std::string system;      // platform name; the start-up tasks write "MacOS"
    std::string beginTime;   // pubFunc::GetCurrentTimeString form
    std::string endTime;     // same form; may be empty
    std::string nodeName;    // short step name, e.g. "UpdateConfigFile"
    std::string nodeDesc;    // one-line description of the step
    bool isBlock = true;     // the step holds up the start-up
    bool isMainPath = true;  // the step lies on the main start-up road
    bool status = true;      // the step's outcome flag
    std::int32_t errorCode = 0;
    std::string errorInfo;
    std::string statusInfo;  // outcome text
};
