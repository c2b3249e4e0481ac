#pragma once
// Intermediate files of a conversion run, in the system's temporary folder and removed on
// every way out, so that a user's file beside the input never shares a name with one.
// Messages name the user's file each stands for, never the private copy.
#include <string>

namespace orv {

class PrivateTemp {
  public:
    // `shownAs`, the user's file it holds the content of, takes its place in messages
    // (WithUsersNames) until the next ForgetPrivateNames.
    explicit PrivateTemp(const std::string& ext, const std::string& shownAs = {});
    ~PrivateTemp();
    PrivateTemp(const PrivateTemp&) = delete;
    PrivateTemp& operator=(const PrivateTemp&) = delete;
    std::string path;
};

// `text` with every private file of the run replaced by the user's file.
std::string WithUsersNames(std::string text);
// Forgets the private files of the last run (at the start of each conversion).
void ForgetPrivateNames();

}  // namespace orv
