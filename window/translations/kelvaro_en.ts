<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>TForm1</name>
    <message>
        <source>任意の文字列を入力してください</source>
        <translation>Enter any text</translation>
    </message>
    <message>
        <source>任意の数字を入力してください</source>
        <translation>Enter any number</translation>
    </message>
    <message>
        <source>この範囲で指定してください</source>
        <translation>Enter a value in this range</translation>
    </message>
    <message>
        <source>生成されたパスワードが表示されます</source>
        <translation>The generated password appears here</translation>
    </message>
    <message>
        <source>Key1とKey2を元にパスワードを生成します</source>
        <translation>Make a password from Keyword1 and Keyword2</translation>
    </message>
    <message>
        <source>パスワードをクリップボードにコピーします</source>
        <translation>Copy the password to the clipboard</translation>
    </message>
    <message>
        <source>ランダムにパスワードを生成します</source>
        <translation>Make a random password</translation>
    </message>
    <message>
        <source>パスワードに使用可能な文字</source>
        <translation>Characters a password may contain</translation>
    </message>
    <message>
        <source>英大文字</source>
        <translation>Upper-case letters</translation>
    </message>
    <message>
        <source>英小文字</source>
        <translation>Lower-case letters</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>生成されるパスワードの文字数</source>
        <translation>Number of characters in the password</translation>
    </message>
    <message>
        <source>各部のヒントを表示する</source>
        <translation>Show a hint for each part of the window</translation>
    </message>
    <message>
        <source>パスワード生成ツール</source>
        <translation>Password generator</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit Kelvaro</translation>
    </message>
    <message>
        <source>Version 1.00</source>
        <translation>Version 1.00</translation>
    </message>
</context>
<context>
    <name>kelvaro::RefusalTips</name>
    <message>
        <source>この文字は入力できません：シフトJIS（コードページ932）にない文字です</source>
        <translation>This character can’t be entered: Shift-JIS (code page 932) has no code for it</translation>
    </message>
    <message>
        <source>この欄には%1バイトまで入力できます（全角文字は2バイト）：超えた分は入力されていません</source>
        <translation>This field holds at most %1 bytes (a full-width character counts as two): the rest was left out</translation>
    </message>
    <message>
        <source>1行だけ入力できます：改行から後は入力されていません</source>
        <translation>This field holds one line: everything from the line break on was left out</translation>
    </message>
    <message>
        <source>NUL文字は入力できません：そこから後は入力されていません</source>
        <translation>A NUL character can’t be entered: everything from it on was left out</translation>
    </message>
    <message>
        <source>シフトJIS（コードページ932）にない文字は入力されていません：%1</source>
        <translation>Left out, as Shift-JIS (code page 932) has no code for them: %1</translation>
    </message>
</context>
</TS>
