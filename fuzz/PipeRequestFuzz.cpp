// A request that arrives on the program's form-filler socket, answered as the program answers it:
// once while the program shows its repository and once while it is locked.
#include "ScratchFolder.h"

#include "fillerlink/AutoFillerIE.h"
#include "fillerlink/LoginLookup.h"
#include "fillerlink/PipeProtocol.h"
#include "repository/PasswordMap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kestrova;
using namespace kestrova::fillerlink;

namespace {

// The program's side, over a small repository; captures are noted, not stored.
class RepositoryHost : public FillerHost {
public:
    RepositoryHost()
    {
        repository_.addApplication("bank", {.username = "alice", .password = "s3cret", .url = "https://bank.example/login"});
        repository_.addApplication("mail", {.username = "bob", .password = "pw", .url = "mail.example"});
        repository_.addApplication("shop", {.username = "carol", .password = "x", .url = "http://shop.example:8080/",
                                            .extraPassword = "pin"});
    }

    bool concealed = false;

    bool isConcealed() override { return concealed; }
    void showLockedBalloon() override {}
    void bringWindowUp(bool) override {}
    void showFinder(const std::string& address) override { hostOfAddress(address); }
    FillLogin lookUp(const std::string& address) override { return lookupLogin(repository_, address); }
    void capture(const std::string& address, const std::string&, const std::string&, bool) override
    {
        findByHost(repository_, address);
    }

private:
    PasswordMap repository_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    static RepositoryHost host;
    static AutoFillerIE filler(host, fuzz::ScratchFolder::instance().path("socket"));

    const PipeRequest request = parseRequest(received);
    // A capture's fields, written again as a request, read back the same.
    if (request.kind == PipeRequest::Kind::Set) {
        const PipeRequest again = parseRequest(setRequest(request.url, request.user, request.password));
        fuzz::expect(again.kind == PipeRequest::Kind::Set && again.url == request.url && again.user == request.user &&
                         again.password == request.password,
                     "a capture's fields read back");
    }

    for (const bool concealed : {false, true}) {
        host.concealed = concealed;
        std::string user;
        std::string password;
        splitLoginReply(filler.answer(received), user, password);
    }
    return 0;
}
