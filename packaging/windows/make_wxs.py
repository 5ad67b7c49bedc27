#!/usr/bin/python3
"""Writes the WiX description of Kelvaro's MSI for wixl: a per-user install
(no administrator needed) into %LOCALAPPDATA%\\Programs\\Kelvaro of the files
given, Start-menu entries for the window, the page and the command line, and
the entry in the list of installed programs with its version and icon.
Every GUID is derived from fixed names (the product code from the version),
so the same files give the same description.

    make_wxs.py OUT.wxs VERSION ICON.ico FILE...

KELVARO_COMMIT, when set, is the commit the files were built from: the
entry in the list of installed programs names it (its comments).
"""
import os
import sys
import uuid
from xml.sax.saxutils import quoteattr

# Kelvaro's own namespace for the derived GUIDs; never change it, nor the
# upgrade code, which ties every version's MSI together.
NAMESPACE = uuid.UUID("6f3c1d52-52b4-4d1e-9a57-0c1c0b7b8e31")
UPGRADE_CODE = "{" + str(uuid.uuid5(NAMESPACE, "upgrade")).upper() + "}"


def guid(name):
    return "{" + str(uuid.uuid5(NAMESPACE, name)).upper() + "}"


def folder_component(ident, name):
    """A component, in the folder it removes on uninstall (when empty), whose
    key path is a registry value of that name."""
    pad = " " * 10
    return (f'{pad}<Component Id="c_{ident}" Guid="{guid("component " + name)}">\n'
            f'{pad}  <RemoveFolder Id="r_{ident}" On="uninstall"/>\n'
            f'{pad}  <RegistryValue Root="HKCU" Key="Software\\Kelvaro" Name={quoteattr(name)}'
            ' Type="integer" Value="1"\n'
            f'{pad}                 KeyPath="yes"/>\n'
            f'{pad}</Component>')


def main(out, version, icon, files):
    names = [os.path.basename(f) for f in files]
    components, refs = [], []
    for path, name in zip(files, names):
        ident = "file_" + "".join(c if c.isalnum() else "_" for c in name)
        shortcut = ""
        if name == "kelvaro.exe":
            shortcut = "Kelvaro"
        elif name == "kelvaro.html":
            shortcut = "Kelvaro (web page)"
        elif name == "README.txt":
            shortcut = "Kelvaro README"
        lines = [f'        <Component Id="c_{ident}" Guid="{guid("component " + name)}">',
                 f'          <File Id="{ident}" Name={quoteattr(name)} Source={quoteattr(path)}/>',
                 # Per-user: a registry value is each component's key path.
                 f'          <RegistryValue Root="HKCU" Key="Software\\Kelvaro\\Files" Name={quoteattr(name)}'
                 ' Type="integer" Value="1" KeyPath="yes"/>']
        if shortcut:
            lines.append(f'          <Shortcut Id="s_{ident}" Directory="ProgramMenuDir" Name={quoteattr(shortcut)}'
                         f' Target="[#{ident}]" WorkingDirectory="INSTALLDIR" Icon="kelvaro.ico"/>')
        lines.append("        </Component>")
        components.append("\n".join(lines))
        refs.append(f'      <ComponentRef Id="c_{ident}"/>')
    if "kelvaro-cli.exe" in names:
        # A console in the install folder, where kelvaro-cli's help is shown.
        components.append(
            f'        <Component Id="c_cli_shortcut" Guid="{guid("component cli shortcut")}">\n'
            '          <Shortcut Id="s_cli" Directory="ProgramMenuDir" Name="Kelvaro command line"'
            ' Target="[System64Folder]cmd.exe" Arguments="/k kelvaro-cli.exe --help" WorkingDirectory="INSTALLDIR"'
            ' Icon="kelvaro.ico"/>\n'
            '          <RegistryValue Root="HKCU" Key="Software\\Kelvaro\\Files" Name="command line shortcut"'
            ' Type="integer" Value="1" KeyPath="yes"/>\n'
            "        </Component>")
        refs.append('      <ComponentRef Id="c_cli_shortcut"/>')
    commit = os.environ.get("KELVARO_COMMIT", "")
    arp_comments = f'\n    <Property Id="ARPCOMMENTS" Value={quoteattr("Built from commit " + commit)}/>' if commit else ""
    text = f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{guid("product " + version)}" Name="Kelvaro" Language="1033" Version="{version}"
           Manufacturer="Kelvaro" UpgradeCode="{UPGRADE_CODE}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Kelvaro {version}" Comments="Kelvaro, the image password maker"/>
    <Media Id="1" Cabinet="kelvaro.cab" EmbedCab="yes"/>
    <MajorUpgrade DowngradeErrorMessage="A newer Kelvaro is installed already."/>
    <Icon Id="kelvaro.ico" SourceFile={quoteattr(icon)}/>
    <Property Id="ARPPRODUCTICON" Value="kelvaro.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>{arp_comments}
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="ProgramsDir" Name="Programs">
          <Directory Id="INSTALLDIR" Name="Kelvaro">
{chr(10).join(components)}
            <Component Id="c_installdir" Guid="{guid("component install folder")}">
              <RemoveFolder Id="r_installdir" On="uninstall"/>
              <RegistryValue Root="HKCU" Key="Software\\Kelvaro" Name="install folder" Type="string"
                             Value="[INSTALLDIR]" KeyPath="yes"/>
            </Component>
          </Directory>
          <!-- Removed only when empty: other programs may live there too. -->
{folder_component("programsdir", "programs folder")}
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Directory Id="ProgramMenuDir" Name="Kelvaro">
{folder_component("menu", "start menu")}
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Title="Kelvaro" Level="1">
{chr(10).join(refs)}
      <ComponentRef Id="c_installdir"/>
      <ComponentRef Id="c_programsdir"/>
      <ComponentRef Id="c_menu"/>
    </Feature>
  </Product>
</Wix>
"""
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])
