#pragma once

#include "vennic/client/x509_certificate.h"

#include <QDialog>

#include <memory>

class CertificatesViewPrivate;
class QListWidget;
class QPushButton;

// The modal chooser of a client certificate: one row per offered certificate (subject name
// and organisation), confirm and cancel. Confirm writes the current row (-1 when none) into
// *result, every other way of closing writes -1. Deletes itself when closed; run it with
// exec() and read *result afterwards.
class CertificatesView : public QDialog
{
    Q_OBJECT

public:
    CertificatesView(const vennic::X509CertificateList &certificates, int *result, QWidget *parent = nullptr);
    ~CertificatesView() override;

    QListWidget *listWidget() const;
    QPushButton *confirmButton() const;
    QPushButton *cancelButton() const;

private:
    std::unique_ptr<CertificatesViewPrivate> d;
};
