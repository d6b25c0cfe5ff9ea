#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace ui {

// Shown while the program starts: the company's logo, else the product image;
// the company's name, else the product's; a loading line; an endless progress bar.
class SplashScreen final : public QWidget {
    Q_OBJECT

public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // Called at every refresh of the home page; an unchanged logo is not decoded again.
    void setContent(const std::optional<QByteArray> &logo, const QString &companyName);

private:
    void showImage(const std::optional<QByteArray> &logo);

    QLabel *m_image;
    QLabel *m_title;
    QLabel *m_subtitle;
    bool m_imageShown = false;
    std::optional<QByteArray> m_logo;  // the logo the image shows
};

}  // namespace ui
