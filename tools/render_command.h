#pragma once
// myrtool render: pictures of boards and of the world map, as PNG or HTML.
#include <string>
#include <vector>

// Runs the command on the arguments after "render"; returns the exit status.
int run_render_command(const std::vector<std::string>& args);
