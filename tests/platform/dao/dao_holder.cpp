// A second process with a database open, for the tests of what a connection elsewhere keeps out.
// Usage: dao_holder <database>; the connect string comes as the first line on stdin (never on the
// command line). Answers "open" or "error <number>", then takes one command a line:
//   write <sql>   executes it: "done" or "error <number>"
//   begin         takes the write lock (BEGIN IMMEDIATE): "done" or "error <number>"
//   commit        "done" or "error <number>"
//   close         closes the database and ends: "closed"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"

#include <functional>
#include <iostream>
#include <string>

namespace {

void answer(const std::string& line) { std::cout << line << std::endl; }

void run(const std::function<void()>& step)
{
    try {
        step();
        answer("done");
    } catch (const vb::RuntimeError& e) {
        answer("error " + std::to_string(e.number()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string connect;
    std::getline(std::cin, connect);
    dao::Database db;
    try {
        db = dao::Engine::openDatabase(QString::fromLocal8Bit(argv[1]), QString::fromStdString(connect));
    } catch (const vb::RuntimeError& e) {
        answer("error " + std::to_string(e.number()));
        return 1;
    }
    answer("open");
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("write ", 0) == 0)
            run([&] { db.execute(QString::fromStdString(line.substr(6))); });
        else if (line == "begin")
            run([&] { db.beginExclusiveTrans(); });
        else if (line == "commit")
            run([&] { db.commitTrans(); });
        else if (line == "close")
            break;
        else
            answer("unknown");
    }
    db.close();
    answer("closed");
    return 0;
}
