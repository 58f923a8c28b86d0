#pragma once

#include <QString>

#include <stdexcept>

namespace dolvera {

// A statement the database rejected, or a connection that failed. Handlers show text().
class DbError : public std::runtime_error {
  public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

}  // namespace dolvera
