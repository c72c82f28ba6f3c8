#pragma once
// Fetches a picture (a captcha) through an HTTP client into a temporary file and an image. The client
// given at creation is borrowed; without one the loader makes and owns its own.
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class THttpClass;

class TPictureDownLoader {
public:
    explicit TPictureDownLoader(THttpClass *client = nullptr);
    ~TPictureDownLoader();
    TPictureDownLoader(const TPictureDownLoader &) = delete;
    TPictureDownLoader &operator=(const TPictureDownLoader &) = delete;

    // GETs the picture, saves it as the next temporary picture file (extension given, or from the MIME
    // type) and loads it. The client's body is emptied afterwards.
    bool LoadPictureFromURL(const QString &url, const QString &extension, QImage &target);
    bool LoadPictureFromFile(const QString &fileName, QImage &target);
    // True for an existing file whose extension is one the image library reads (".gif" always).
    bool CanDisplayPic(const QString &fileName);
    // Copies the source unchanged when both sides are within `bound`, else scales it to fit.
    static void RescaleImage(const QImage &source, QImage &target, int bound);

    THttpClass *Client() const { return m_client; }

private:
    THttpClass *m_client;
    std::unique_ptr<THttpClass> m_own;
    bool m_listBuilt = false;
    QStringList m_extensions;
};
