#include "CliTest.h"

namespace albumora::test {
namespace {

// albumora-cli working through a file of addresses, and keeping a collection in step with
// --new-only, against the fake sites.
class BatchRunTest : public CliTest {
protected:
    std::string InputFile(const std::string& text) {
        WriteFile(m_lists.file("follow.txt"), text);
        return m_lists.file("follow.txt");
    }
    static FakeHuabanBoard Board(const std::string& id, const std::string& owner, int newestPin, int pins) {
        FakeHuabanBoard board;
        board.boardId = id;
        board.owner = owner;
        board.title = "画板" + id;
        board.pins = MakePins(newestPin, pins);
        return board;
    }

    TempFolder m_lists;
};

TEST_F(BatchRunTest, DownloadsEveryAddressOfTheFileAndNamesTheBadLine) {
    ServeHuabanBoard(SharedTestServer(), Board("1001", "alice", 300, 3));
    ServeHuabanBoard(SharedTestServer(), Board("2002", "bob", 500, 2));
    FakeDuitangUser user;
    user.albums.push_back({"900", "单册", MakeDuitangPictures("900", 2)});
    ServeDuitangUser(SharedTestServer(), user);
    const std::string file = InputFile(
        "# the boards I follow\n"
        "http://huaban.com/boards/1001/\n"
        "\n"
        "   http://huaban.com/boards/2002/  \r\n"
        "http://www.duitang.com/album/?id=900\n"
        "huaban.com/boards/3003/\n");

    const ProcessResult result = Cli({"download", "--input-file", file, "--save", m_save.path()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(ListFolder(m_save.path() + "alice/画板1001/").size(), 4u);  // three pictures and the marker
    EXPECT_EQ(ListFolder(m_save.path() + "bob/画板2002/").size(), 3u);
    EXPECT_EQ(ListFolder(m_save.path() + "堆糖_7788/单册/").size(), 3u);
    EXPECT_NE(result.err.find("第6行（huaban.com/boards/3003/）"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[3/4] http://www.duitang.com/album/?id=900"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("共 4 个地址：完成 3 个，未完成 1 个；相册 3 个，保存图片 7 张，失败 0 张"),
              std::string::npos)
        << result.err;
    // The bad line asked nothing of any site.
    EXPECT_TRUE(SharedTestServer().requestsFor("/boards/3003/").empty());
}

TEST_F(BatchRunTest, NewOnlyFetchesOnlyWhatTheSitesListBeforeTheLastDownload) {
    ServeHuabanBoard(SharedTestServer(), Board("1001", "alice", 300, 5));
    FakeDuitangUser user;
    user.albums.push_back({"900", "单册", MakeDuitangPictures("900", 2)});
    ServeDuitangUser(SharedTestServer(), user);
    const std::string file =
        InputFile("http://huaban.com/boards/1001/\nhttp://www.duitang.com/album/?id=900\n");
    ASSERT_EQ(Cli({"download", "-i", file, "--save", m_save.path()}).exitCode, 0);

    // Nothing new: no picture is asked for.
    SharedTestServer().ClearRequests();
    const ProcessResult again = Cli({"download", "-i", file, "--new-only"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(PictureRequests(kFakeHuabanPictureHost), 0u);
    EXPECT_EQ(PictureRequests(kFakeDuitangPictureHost), 0u);

    // Three pins at the head of the board: exactly those three.
    ServeHuabanBoard(SharedTestServer(), Board("1001", "alice", 303, 8));
    SharedTestServer().ClearRequests();
    const ProcessResult fresh = Cli({"download", "-i", file, "--new-only"});
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_EQ(PictureRequests(kFakeHuabanPictureHost), 3u);
    for (const char* key : {"/key303", "/key302", "/key301"}) {
        EXPECT_EQ(SharedTestServer().requestsFor(key).size(), 1u) << key;
    }
    EXPECT_EQ(ListFolder(m_save.path() + "alice/画板1001/").size(), 9u);
    // The saved setting was not touched.
    EXPECT_NE(Cli({"settings"}).out.find("skip-downloaded: off"), std::string::npos);
}

TEST_F(BatchRunTest, ListsEachAddressUnderItsLineAndRefusesWhatCannotWork) {
    ServeHuabanBoard(SharedTestServer(), Board("1001", "alice", 300, 3));
    ServeHuabanBoard(SharedTestServer(), Board("2002", "bob", 500, 2));
    const std::string file = InputFile("http://huaban.com/boards/1001/\nhttp://huaban.com/boards/2002/\n");
    const ProcessResult listed = Cli({"list", "--input-file", file});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "# http://huaban.com/boards/1001/\n0001\t画板1001\t   3\t\n"
              "# http://huaban.com/boards/2002/\n0001\t画板2002\t   2\t\n");

    EXPECT_EQ(Cli({"list", "-i", m_lists.file("missing.txt")}).exitCode, 2);
    EXPECT_EQ(Cli({"download", "-i", file, "--save", m_save.path(), "--albums", "1"}).exitCode, 2);
    EXPECT_EQ(PictureRequests(kFakeHuabanPictureHost), 0u);
}

TEST_F(BatchRunTest, AnInputWithoutAddressesIsAFailureNotAnEmptySuccess) {
    const ProcessResult comments = Cli({"list", "-i", InputFile("# nothing to follow\n\n")});
    EXPECT_EQ(comments.exitCode, 2) << comments.err;
    EXPECT_NE(comments.err.find("no address"), std::string::npos) << comments.err;

    // The list generator of a cron job died: its standard input is closed, not empty.
    const std::vector<std::string> args{"-c", "exec \"$0\" --settings-dir \"$1\" list -i - <&-",
                                        ALBUMORA_CLI_PATH, m_settings.path()};
    const ProcessResult closed = RunProcess("/bin/sh", args, {}, std::chrono::seconds(30));
    EXPECT_EQ(closed.exitCode, 2) << closed.err;
    EXPECT_NE(closed.err.find("standard input"), std::string::npos) << closed.err;
}

TEST_F(BatchRunTest, AnAddressIsItsSiteOnlyByItsSchemeAndHost) {
    ServeHuabanBoard(SharedTestServer(), Board("5", "alice", 300, 2));
    for (const char* address :
         {"http://evil.example/?http://huaban.com/boards/5/", "http://user:secret@huaban.com/boards/5/",
          "javascript:alert('http://huaban.com/boards/5/')", "file:///tmp/http://huaban.com/boards/5/"}) {
        const ProcessResult result = Cli({"download", address, "--save", m_save.path()});
        EXPECT_EQ(result.exitCode, 2) << address << result.err;
        EXPECT_NE(result.err.find("无法识别这个地址"), std::string::npos) << address << result.err;
    }
    EXPECT_TRUE(SharedTestServer().requests().empty());
    EXPECT_EQ(ReadFile(m_settings.path() + "soft.dat").bytes.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace albumora::test
