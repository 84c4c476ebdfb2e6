#pragma once
// The countries a demo site deals with, each with its states or provinces as addresses write them.

#include <vector>

namespace site {

struct DemoCountry {
    const char* country;
    std::vector<const char*> regions;  // upper case; codes where the country's addresses use them
};

const std::vector<DemoCountry>& DemoCountries();

}  // namespace site
