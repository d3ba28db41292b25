#pragma once

#include <vector>

namespace qf::test {

class ClickDriver;

// One way through the dashboard a user takes, from the portfolio as start-up shows it. Each
// route reads the apps, releases and buttons off the screen, so that the same table runs on
// any account's data.
struct ClickRoute
{
    const char* name;
    void (*run)(ClickDriver& driver);
};

const std::vector<ClickRoute>& dashboardRoutes();

} // namespace qf::test
