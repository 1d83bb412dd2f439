#pragma once
// A run-ending failure: it travels to the top of a check run (or export),
// which writes its description as one report line.
#include <QString>
#include <stdexcept>

namespace tabrix {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString &description() const noexcept { return description_; }

private:
    QString description_;
};

} // namespace tabrix
