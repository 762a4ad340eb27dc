/*
 * Checks how the game reads its settings, guards its data folder, names the device and reports
 * whether it can run at all. Settings are loaded from a file path, a flag map and an environment
 * map passed in by the test, so the real environment stays out of it. Tests that touch the disk
 * get their own temporary folder, and network checks talk to a small local HTTP server or to a
 * port where nothing listens. Dependency checks answer through a callback, which the fixture turns
 * back into a plain return value by waiting for it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "TestHttpServer.hpp"
#include "WaitFor.hpp"
#include "platform/services/DataFile.hpp"
#include "platform/services/Settings.hpp"
#include "platform/services/desktop/DesktopDependencyCheck.hpp"
#include "platform/services/desktop/DesktopDevice.hpp"
#include "platform/services/desktop/InstanceLock.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;
using test::waitFor;

// A folder under the system's temporary directory that exists as long as the object does. The name
// carries the process id, so test processes running side by side don't collide. Two live objects
// with the same name in one process would share a path, and the second constructor would wipe the
// first one's files.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("peelora-" + name + "-" + std::to_string(::getpid()))) {
    // Process ids are reused, so an earlier run that crashed may have left files here; the test
    // must start from an empty folder.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overloads keep the destructor from throwing when the folder is already gone
    // or can't be removed.
    std::error_code ignored;
    // A folder without owner permissions can't be emptied, so they are given back before the
    // removal.
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

TEST(SettingsTest, DefaultsNeedNoFile) {
  TempFolder home("settings-home");
  std::string error;
  // HOME points at an empty temporary folder, so a real settings file of the person running the
  // test can't change the result.
  auto s = Settings::load(std::nullopt, {}, {{"HOME", home.str()}, {"PEELORA_DATA_DIR", home.file("data")}}, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->backendUrl, "");
  EXPECT_EQ(s->region, "us-east4");
  EXPECT_FALSE(s->eeaOverride);
  // The default path is worked out from HOME and reported even though no file exists there.
  EXPECT_EQ(s->configFile, home.str() + "/.config/peelora/peelora.conf");
}

TEST(SettingsTest, FileThenEnvironmentThenFlagsWin) {
  TempFolder dir("settings-layers");
  {
    // The inner block closes the stream, which flushes the text to disk before load() reads it.
    std::ofstream out(dir.file("peelora.conf"));
    out << "# written by hand\n"
        << "backend_url = http://file.example:8080/\n"
        << "region = europe-west1\n"
        << "eea = 1\n"
        << "admin_secret_file = /etc/peelora/admin\n";
  }
  std::string error;
  // Each key shows one layer winning. The region is europe-west1 in the file and asia-east1 in the
  // environment, so the environment wins; eea is 1 in the file, 0 in the environment and 2 as a
  // flag, so the flag wins. The admin secret file is named in the settings file alone and must
  // survive the merge.
  auto s = Settings::load(dir.file("peelora.conf"), {{"eea", "2"}, {"data_dir", dir.file("flagdata")}},
                          {{"PEELORA_REGION", "asia-east1"}, {"PEELORA_EEA", "0"}}, error);
  ASSERT_TRUE(s) << error;
  // The slash at the end of the file's URL is dropped, so paths can be appended without doubling
  // it.
  EXPECT_EQ(s->backendUrl, "http://file.example:8080");
  EXPECT_EQ(s->region, "asia-east1");
  EXPECT_EQ(s->eeaOverride, 2);
  EXPECT_EQ(s->dataDir, dir.file("flagdata"));
  EXPECT_EQ(s->adminSecretFile, "/etc/peelora/admin");
}

TEST(SettingsTest, BadInputIsAClearError) {
  TempFolder dir("settings-bad");
  // The first two rows put the mistake in the file, the other three in the flags beside an empty
  // file. errorPart is a fragment of the message that has to name the problem, not the whole text.
  struct Case {
    const char* what;
    std::string fileText;
    std::map<std::string, std::string> flags;
    const char* errorPart;
  } cases[] = {
      {"unknown key", "colour = red\n", {}, "unknown setting \"colour\""},
      {"no equals", "backend_url\n", {}, "expected key = value"},
      {"bad eea", "", {{"eea", "3"}}, "--eea: eea must be"},
      {"bad url", "", {{"backend_url", "ftp://x"}}, "http:// or https://"},
      {"bad region", "", {{"region", "../admin"}}, "region must be"},
  };
  for (Case& c : cases) {
    {
      // Opening the stream truncates the file, so no row sees the text of the row before it.
      std::ofstream out(dir.file("peelora.conf"));
      out << c.fileText;
    }
    std::string error;
    EXPECT_FALSE(Settings::load(dir.file("peelora.conf"), c.flags, {{"PEELORA_DATA_DIR", dir.str()}}, error)) << c.what;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
  }
}

// A path given as an argument or through PEELORA_CONFIG is a demand, so a missing file fails the
// load and the message names that path.
TEST(SettingsTest, ASettingsFileNamedOnPurposeMustExist) {
  TempFolder dir("settings-missing");
  const std::string missing = dir.file("nowhere.conf");
  std::string error;
  EXPECT_FALSE(Settings::load(missing, {}, {{"PEELORA_DATA_DIR", dir.str()}}, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  // Without this the second search for the path could succeed on the message left by the first
  // load.
  error.clear();
  EXPECT_FALSE(Settings::load(std::nullopt, {}, {{"PEELORA_CONFIG", missing}, {"PEELORA_DATA_DIR", dir.str()}}, error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  // The default file is only looked for.
  EXPECT_TRUE(Settings::load(std::nullopt, {}, {{"XDG_CONFIG_HOME", dir.str()}, {"PEELORA_DATA_DIR", dir.str()}}, error))
      << error;
}

TEST(SettingsTest, TheAdminSecretIsReadWithoutBlanksAndNeverShownInErrors) {
  TempFolder dir("settings-secret");
  Settings s;
  std::string error;
  s.adminSecretFile = dir.file("secret");
  EXPECT_FALSE(s.readAdminSecret(error));
  DataFile::write(dir.file("secret"), "  s3cr3t-value \n");
  EXPECT_EQ(s.readAdminSecret(error), "s3cr3t-value");
  // A file holding nothing but blanks counts as having no secret, rather than as an empty one.
  DataFile::write(dir.file("secret"), "   \n");
  EXPECT_FALSE(s.readAdminSecret(error));
  EXPECT_EQ(error.find("s3cr3t"), std::string::npos);
}

TEST(InstanceLockTest, ASecondGameOnTheSameDataFolderIsRefusedUntilTheFirstEnds) {
  TempFolder data("instance");
  // This subfolder doesn't exist yet; acquire() has to create it before it can lock it.
  const std::string folder = data.file("made-on-demand");
  std::string error;
  auto first = InstanceLock::acquire(folder, error);
  ASSERT_TRUE(first) << error;
  // The second attempt comes from the same process, so the lock must also keep out another holder
  // within one process.
  EXPECT_FALSE(InstanceLock::acquire(folder, error));
  EXPECT_EQ(error, "Peelora is already running with the data folder " + folder);
  TempFolder other("instance-other");
  EXPECT_TRUE(InstanceLock::acquire(other.str(), error)) << "another folder is another game";
  // Dropping the lock object releases the folder, and the same path can be acquired again.
  first.reset();
  EXPECT_TRUE(InstanceLock::acquire(folder, error)) << error;
}

TEST(DesktopDeviceTest, TheDeviceIdIsMadeOnceAndKeptForTheInstallation) {
  TempFolder data("device");
  std::string first;
  {
    DesktopDevice device(data.str(), nullptr);
    first = device.deviceId();
    EXPECT_TRUE(DesktopDevice::isUuid(first)) << first;
    // In the 8-4-4-4-12 layout of a UUID, index 14 is the first digit of the third group, which
    // holds the version; 4 marks a random UUID.
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(device.deviceId(), first);
  }
  // A new object over the same folder stands for the next start of the game, so the id has to come
  // from the file.
  DesktopDevice again(data.str(), nullptr);
  EXPECT_EQ(again.deviceId(), first);
  struct stat info {};
  ASSERT_EQ(::stat(data.file("device-id").c_str(), &info), 0);
  // Only the owner may read or write the id file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(DesktopDevice::makeUuid(), DesktopDevice::makeUuid());
}

TEST(DesktopDeviceTest, ADamagedIdFileIsSetAsideAndReplaced) {
  TempFolder data("device-damaged");
  DataFile::write(data.file("device-id"), "not-a-uuid\n");
  DesktopDevice device(data.str(), nullptr);
  EXPECT_TRUE(DesktopDevice::isUuid(device.deviceId()));
  EXPECT_TRUE(fs::exists(data.file("device-id.damaged")));
}

TEST(DesktopDeviceTest, AnIdFileTouchedByAnEditorKeepsThePlayersId) {
  const std::string id = "3f2c9a1e-0000-4000-8000-00000000abcd";
  const std::string bom = "\xEF\xBB\xBF";
  // The same id with Windows line ends, spaces, tabs, blank lines and a UTF-8 byte order mark,
  // alone and combined. Treating any of these as damage would give the player a new identity.
  const std::string files[] = {id, id + "\r\n", "  " + id + " \n\n", "\t" + id + "\t", bom + id + "\n",
                               bom + " " + id + "\r\n", "\n" + id};
  for (const std::string& text : files) {
    // The folder is made anew for each text and deleted at the end of the pass, so a .damaged file
    // can't carry over.
    TempFolder data("device-edited");
    DataFile::write(data.file("device-id"), text);
    EXPECT_EQ(DesktopDevice(data.str(), nullptr).deviceId(), id) << "file text: " << ::testing::PrintToString(text);
    EXPECT_FALSE(fs::exists(data.file("device-id.damaged")));
  }
}

TEST(DesktopDeviceTest, ReachableMeansTheBackendsAddressAcceptsAConnection) {
  TempFolder data("device-reach");
  TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply{}; });
  // The handler returns a default reply: an accepted connection is what counts, not the content of
  // the answer.
  EXPECT_EQ(DesktopDevice(data.str(), BackendAddress::fixed(server.baseUrl())).internetReachability(),
            NetworkReachability::ReachableViaLocalAreaNetwork);
  const std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort());
  EXPECT_EQ(DesktopDevice(data.str(), BackendAddress::fixed(refused)).internetReachability(),
            NetworkReachability::NotReachable);
  EXPECT_EQ(DesktopDevice(data.str(), nullptr).internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(DesktopDevice(data.str(), nullptr).packageId(), "com.tollbeck.peelora");
}

TEST(DeviceTest, DatesComeFromUnixSeconds) {
  // The last field is the weekday counted from Sunday as 0: 1 January 1970 was a Thursday, hence
  // 4. One second before the epoch must roll back to Wednesday, 31 December 1969, hence 3, and not
  // round towards zero.
  EXPECT_EQ(Device::dateFromUnixSeconds(0), (UtcDateTime{1970, 1, 1, 0, 0, 0, 4}));
  EXPECT_EQ(Device::dateFromUnixSeconds(1'766'361'599), (UtcDateTime{2025, 12, 21, 23, 59, 59, 0}));
  EXPECT_EQ(Device::dateFromUnixSeconds(-1), (UtcDateTime{1969, 12, 31, 23, 59, 59, 3}));
}

class DependencyCheckTest : public ::testing::Test {
 protected:
  // Runs one check and waits for its callback. The status starts at -1, outside the values waited
  // for, so waitFor() can tell "no answer yet" from a status of 0; it is atomic because the
  // callback may come from another thread.
  DependencyStatus check(DependencyCheck& c) {
    std::atomic<int> status{-1};
    c.checkDependencies([&](DependencyStatus s) { status = static_cast<int>(s); });
    EXPECT_TRUE(waitFor([&] { return status.load() >= 0; }));
    return static_cast<DependencyStatus>(status.load());
  }

  TempFolder data_{"deps"};
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
};

TEST_F(DependencyCheckTest, AnAnsweringBackendAndAWritableFolderAreAvailable) {
  TestHttpServer server([](const TestHttpServer::Request& r) {
    // Other paths get a 404, so the check passes only if it asks for /healthz.
    return r.path == "/healthz" ? TestHttpServer::Reply{200, R"({"status":"ok"})"} : TestHttpServer::Reply{404, "{}"};
  });
  DesktopDependencyCheck c(http_, BackendAddress::fixed(server.baseUrl()), data_.str());
  EXPECT_EQ(check(c), DependencyStatus::Available);
}

TEST_F(DependencyCheckTest, ASilentBackendOrALockedFolderAreNamedFailures) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort());
  DesktopDependencyCheck silent(http_, BackendAddress::fixed(refused), data_.str());
  EXPECT_EQ(check(silent), DependencyStatus::UnavailableBackend);
  EXPECT_EQ(DependencyCheck::statusName(DependencyStatus::UnavailableBackend), "UnavailableBackend");

  TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, R"({"status":"ok"})"}; });
  // The backend answers here, so the missing folder is the one thing left to report. The check
  // itself must not create it.
  DesktopDependencyCheck missingFolder(http_, BackendAddress::fixed(server.baseUrl()), data_.file("gone/deeper"));
  EXPECT_EQ(check(missingFolder), DependencyStatus::UnavailableDataFolder);
}

TEST_F(DependencyCheckTest, AHealthReplyOfAnyOtherShapeStillAnswersAsAnUnavailableBackend) {
  // In turn: a status of the wrong type, a wrong text, an array instead of an object, text that
  // isn't JSON, and an empty body. All come with code 200, so the verdict must rest on the body,
  // and each must still reach the callback.
  for (const char* body : {R"({"status":1})", R"({"status":"down"})", R"(["ok"])", "not json", ""}) {
    TestHttpServer server([body](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, body}; });
    DesktopDependencyCheck c(http_, BackendAddress::fixed(server.baseUrl()), data_.str());
    EXPECT_EQ(check(c), DependencyStatus::UnavailableBackend) << body;
  }
}

TEST_F(DependencyCheckTest, TheFixStartsTheBackendAndRecreatesTheFolderSoTheSecondCheckPasses) {
  TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, R"({"status":"ok"})"}; });
  // The address starts out unset and is shared with the check, so setting it later inside the
  // start function is seen by the second check.
  auto address = std::make_shared<BackendAddress>();
  int starts = 0;
  DesktopDependencyCheck c(http_, address, data_.file("fresh"), [&] {
    ++starts;
    address->set(server.baseUrl());
    return true;
  });
  EXPECT_EQ(check(c), DependencyStatus::UnavailableBackend);

  std::atomic<bool> fixed{false};
  c.fixDependencies([&] { fixed = true; });
  ASSERT_TRUE(waitFor([&] { return fixed.load(); }));

  // The repair must call the start function exactly once.
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(fs::is_directory(data_.file("fresh")));
  EXPECT_EQ(check(c), DependencyStatus::Available);
}

}  // namespace
}  // namespace peelora
