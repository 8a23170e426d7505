<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/cache">
    <html>
      <head><title>Web cache</title></head>
      <body>
        <h1>Web cache</h1>
        <table border="1">
          <tr><th>Enabled</th><td><xsl:value-of select="@enabled"/></td></tr>
          <tr><th>Maximum size</th><td><xsl:value-of select="@maxSize"/></td></tr>
          <tr><th>Maximum object size</th><td><xsl:value-of select="@objectMaxSize"/></td></tr>
          <tr><th>Used size</th><td><xsl:value-of select="@usedSize"/></td></tr>
          <tr><th>Objects</th><td><xsl:value-of select="@objects"/></td></tr>
          <tr><th>Hits</th><td><xsl:value-of select="@hits"/></td></tr>
          <tr><th>Misses</th><td><xsl:value-of select="@misses"/></td></tr>
        </table>
        <h2>Objects</h2>
        <table border="1">
          <tr><th>Key</th><th>Size</th><th>Hits</th></tr>
          <xsl:for-each select="object">
            <tr>
              <td><xsl:value-of select="@key"/></td>
              <td><xsl:value-of select="@size"/></td>
              <td><xsl:value-of select="@hits"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
