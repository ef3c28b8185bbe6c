// Loading a plug-in at run time: the built plug-in loads and answers; bad
// paths and libraries without the export fail with a message naming them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "hostsim/hostsim.h"

namespace {

using hostsim::PluginLibrary;

TEST(PluginLibrary, LoadsTheBuiltPluginAndFindsItsEntryPoint) {
    PluginLibrary library(LUNSEN_PLUGIN_PATH);
    ASSERT_NE(library.entry(), nullptr);
    EXPECT_EQ(library.path(), LUNSEN_PLUGIN_PATH);
    hostsim::Host host(library.entry());
    EXPECT_EQ(host.call(PF_Cmd_QUERY_DYNAMIC_FLAGS), PF_Err_NONE);
}

std::string LoadError(const std::string& path) {
    try {
        PluginLibrary library(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(PluginLibrary, MissingFileNamesThePath) {
    const std::string message = LoadError("/nonexistent/dir/lunsen.so");
    EXPECT_NE(message.find("/nonexistent/dir/lunsen.so"), std::string::npos) << message;
}

TEST(PluginLibrary, LibraryWithoutTheExportIsRefused) {
    // The C library is always there and exports no EntryPointFunc.
    const std::string message = LoadError("libc.so.6");
    EXPECT_NE(message.find("EntryPointFunc"), std::string::npos) << message;
}

}  // namespace
