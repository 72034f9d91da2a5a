#pragma once

#include <memory>

class Connection;
class QApplication;
class TfrmLogin;

// The login window, its page of the manual named for F1.
std::unique_ptr<TfrmLogin> makeLogin();

// The program's start-up: the login, modally; after a successful one the main menu as the main
// window and the event loop until it closes. Returns the program's exit code.
int runProgram(QApplication& app);

// After the login: opens the panel "Resumo do dia" over the main menu when the logged-in user
// asked for it ("Mostrar ao entrar"). A failure to read the setting is shown, and the menu stays.
void abreResumoAoEntrar(const Connection& c);
