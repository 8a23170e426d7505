// The application database of the tests of plug-in areas: the test bundles
// of tests/plugins (the editor-events area plug-in and the plain area
// plug-in) copied into a temporary "Plugins" folder, loaded into the
// database's plug-in list and told the client started. A test suite sets it
// up once and tears it down at its end; Symbol finds a function of the
// editor-events plug-in (the calls it recorded).
#pragma once

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "values/context/VApplicationDatabases.h"

namespace formeditortests {

using namespace ovak;

class TestPluginDatabase {
public:
    static void SetUp(const char* inFolderPrefix)
    {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / (std::string(inFolderPrefix) + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        sRoot = fs::path(tmpl);
        fs::create_directories(sRoot / "Plugins");
        for (const char* bundle : {"EditorAreaPlugin.bundle", "AreaPlugin.bundle"})
            fs::copy(fs::path(OVAK_TEST_BUNDLES) / bundle, sRoot / "Plugins" / bundle, fs::copy_options::recursive);
        sList = std::make_shared<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*sList, VFilePath(VString((sRoot / "Plugins").string().c_str())), 3));
        sList->SetReady();
        (void)callpacks(*sList, kPluginMsg_ClientInit, 0, 0);
        sDatabase = new V8ZDatabase();
        sDatabase->SetPluginList(sList);
        VApplicationDatabaseHooks hooks;
        hooks.fApplicationDatabase = [] { return sDatabase; };
        SetApplicationDatabaseHooks(hooks);
    }

    static void TearDown()
    {
        SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
        if (sDatabase != nullptr)
            sDatabase->Release();
        sDatabase = nullptr;
        sList.reset();
        std::error_code ec;
        std::filesystem::remove_all(sRoot, ec);
    }

    static V8ZDatabase* Database() { return sDatabase; }

    template <typename F>
    static F Symbol(const char* inName)
    {
        const std::filesystem::path file = sRoot / "Plugins/EditorAreaPlugin.bundle/Contents/Linux/EditorAreaPlugin";
        void* handle = ::dlopen(file.string().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return nullptr;
        void* symbol = ::dlsym(handle, inName);
        ::dlclose(handle);
        return reinterpret_cast<F>(symbol);
    }

private:
    static inline std::filesystem::path sRoot;
    static inline std::shared_ptr<V8ZLoadedPluginList> sList;
    static inline V8ZDatabase* sDatabase = nullptr;
};

}   // namespace formeditortests
